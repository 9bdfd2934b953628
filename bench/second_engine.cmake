# The second engine through the entry: the hand-over of box volumes (no voxel
# copied) and the cut mask's attach against a copy of its channel bytes.
quadrel_add_benchmark(second_engine_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/second_engine_bench.cpp
  LIBS quadrel)
