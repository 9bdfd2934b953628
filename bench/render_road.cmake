# The multi-slice render pass through the engine's entry: 24 small tiles
# against one large plane.
quadrel_add_benchmark(render_road_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_road_bench.cpp
  LIBS quadrel)
