# The 3D views of the geometry 1-4 families against the scalar reference ray
# caster of the test tree.
quadrel_add_benchmark(acquisition_raycast_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/acquisition_raycast_bench.cpp
  LIBS quadrel_render_geometry quadrel_probe_fixtures)
