# Load and save of the engine's chunked file against reading, writing and
# LZO work on the same bytes.
quadrel_add_benchmark(volume_files_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/volume_files_bench.cpp
  LIBS quadrel_files)
