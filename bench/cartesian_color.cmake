# The two-channel Cartesian renderers and their planes against the scalar reference
# and the grey plane.
quadrel_add_benchmark(cartesian_color_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cartesian_color_bench.cpp
  LIBS quadrel_render quadrel_reference)
