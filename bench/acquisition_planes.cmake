# The geometry 1-4 mappings, section planes, box volumes and cut plane against
# the scalar references of the test tree.
quadrel_add_benchmark(acquisition_planes_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/acquisition_planes_bench.cpp
  LIBS quadrel_render_geometry quadrel_probe_fixtures)
