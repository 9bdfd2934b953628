# Sweepcast: post-processing steps and the speckle filter against memcpy and
# a 3x3 box mean, and the render and OH passes through Msg2DPool against the
# engine's own messages, each baseline measured in the same run.
quadrel_add_benchmark(sweepcast_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sweepcast_bench.cpp $<TARGET_OBJECTS:sweepcast_objects>
  LIBS sweepcast_phantoms quadrel denoll)
target_compile_definitions(sweepcast_bench PRIVATE
  SWEEPCAST_BENCH_FOLDER="${CMAKE_CURRENT_BINARY_DIR}")
