# The orientation picture through the engine's entry against a bare clear and
# read-back of an off-screen context of the same size.
quadrel_add_benchmark(oh_view
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/oh_view_bench.cpp
  LIBS quadrel quadrel_glview)
