# The oblique section through Msg2DPool on a geometry-1 phantom against the
# section of the same plane and size, and a contour drag against as many
# messages that reach no engine, each baseline measured in the same run.
quadrel_add_benchmark(oblique_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/oblique_bench.cpp
  LIBS sweepcast_phantoms sweepcast quadrel denoll)
target_compile_definitions(oblique_bench PRIVATE
  SWEEPCAST_BENCH_FOLDER="${CMAKE_CURRENT_BINARY_DIR}")
