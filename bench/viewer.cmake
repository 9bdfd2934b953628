# Redrawing image tiles against a plain drawImage, and composing a tile
# picture against a memcpy of the same bytes (offscreen Qt).
quadrel_add_benchmark(viewer_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/viewer_bench.cpp
  LIBS brisca_view)
