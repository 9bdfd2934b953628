# The view control on the real virtual-scan library (offscreen Qt): load to
# the first 6 x 4 page and one render pass of that page, each against the
# same work through the library's and the engine's entries alone.
quadrel_add_benchmark(view_control_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/view_control_bench.cpp
          ${PROJECT_SOURCE_DIR}/tests/viewer/support/BuiltSweepcast.cpp
  LIBS brisca_view quadrel quadrel_platform_library)
add_dependencies(view_control_bench sweepcast make-demo-volume)
target_compile_definitions(view_control_bench PRIVATE
  VIEW_BENCH_FOLDER="${CMAKE_CURRENT_BINARY_DIR}"
  VIEW_BENCH_BUILD_ROOT="${CMAKE_BINARY_DIR}"
  VIEW_BENCH_MAKE_DEMO_VOLUME="$<TARGET_FILE:make-demo-volume>")
