# The second engine's renderers: the axis-walk cut renders and plane walks
# against their scalar references and the plain renders of the same modes.
quadrel_add_benchmark(second_engine_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/second_engine_bench.cpp
  LIBS quadrel_render quadrel_reference)
