# The renderer framework and the Cartesian ray caster, against their formulas
# and against the scalar reference.
quadrel_add_test(quadrel_render_tests
  SOURCES RenderTestSupport.cpp
          NumericsToolkitTest.cpp
          GammaLutTest.cpp
          LookupTablesTest.cpp
          RendererTablesTest.cpp
          VolumeRendererBaseTest.cpp
          SampleMapTest.cpp
          PlaneImageTest.cpp
          FrameBlendTest.cpp
          PreviewFillTest.cpp
          CartesianModeTraitsTest.cpp
          CartesianRenderer50Test.cpp
          CartesianKernelExactnessTest.cpp
  LIBS quadrel_render quadrel_reference
  LABELS render)

# The two-channel Cartesian renderers against their formulas and the scalar reference.
quadrel_add_test(quadrel_color_render_tests
  SOURCES RenderTestSupport.cpp
          CartesianColorExactnessTest.cpp
          CartesianColorRendererTest.cpp
  LIBS quadrel_render quadrel_reference
  LABELS render)
