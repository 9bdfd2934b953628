quadrel_add_benchmark(cut_mask_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cut_mask_bench.cpp
  LIBS quadrel_measure)
