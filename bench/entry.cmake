quadrel_add_benchmark(entry_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/entry_bench.cpp LIBS quadrel)
