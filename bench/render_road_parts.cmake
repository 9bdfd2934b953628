# The smoothing filters and filter levels against a memcpy of the volume, and a
# 576 x 576 section plane against a naive resampler.
quadrel_add_benchmark(render_road_parts_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_road_parts.cpp
  LIBS quadrel_measure quadrel_render)
