# The Cartesian section planes and render box resampling against their
# step-by-step references.
quadrel_add_test(quadrel_planes_tests
  SOURCES RenderTestSupport.cpp SectionPlaneReference.cpp
          CartesianPlanesTest.cpp CartesianBoxTest.cpp
  LIBS quadrel_render quadrel_glview
  LABELS render)

# Its own binary: it replaces the global operator new.
quadrel_add_test(quadrel_box_allocation_tests
  SOURCES RenderTestSupport.cpp ${PROJECT_SOURCE_DIR}/tests/support/FailingAllocations.cpp
          BoxAllocationTest.cpp
          ColorAllocationTest.cpp
  LIBS quadrel_render
  LABELS render)

# The two-channel renderers' planes and box slots against their channel references.
quadrel_add_test(quadrel_color_planes_tests
  SOURCES RenderTestSupport.cpp SectionPlaneReference.cpp CartesianColorPlanesTest.cpp
  LIBS quadrel_render
  LABELS render)
