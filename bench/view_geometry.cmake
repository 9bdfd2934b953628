quadrel_add_benchmark(view_geometry_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/view_geometry_bench.cpp
  LIBS quadrel_glview)
