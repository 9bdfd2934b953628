# The geometry-0 mapping, section planes and grey 3D view against the scalar
# references of the test tree.
quadrel_add_benchmark(geometry0_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geometry0_bench.cpp
  LIBS quadrel_render_geometry quadrel_geometry_fixtures)
