# Thick slabs, mapped planes and the mapped 3D view of the sample-map renderers
# against the scalar references of the test tree.
quadrel_add_benchmark(slabs_maps_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/slabs_maps_bench.cpp
  LIBS quadrel_render_geometry quadrel_probe_fixtures)
