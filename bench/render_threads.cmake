# Every row-parallel render and filter pass on all threads beside one thread.
quadrel_add_benchmark(render_threads_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_threads_bench.cpp
  LIBS quadrel_render_geometry quadrel_measure quadrel_probe_fixtures)
