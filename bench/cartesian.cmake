# The Cartesian grey ray caster and the image hand-out against their scalar references.
quadrel_add_benchmark(cartesian_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cartesian_bench.cpp
  LIBS quadrel_render quadrel_reference)
