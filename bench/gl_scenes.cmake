# The VCT scene through the engine's entry against a bare clear and read-back
# of an off-screen context of the same size, and its plane uploads against a
# copy of their bytes.
quadrel_add_benchmark(gl_scenes
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gl_scenes_bench.cpp
  LIBS quadrel quadrel_glview)
