quadrel_add_test(quadrel_glview_tests
  SOURCES VectorMathTest.cpp FrameVectorTest.cpp Point3DTest.cpp Line2DTest.cpp
          Plane3DTest.cpp ViewGeometryContractTest.cpp ViewGeometryMatrixTest.cpp
          ViewGeometryFlagsTest.cpp ViewGeometryStateTest.cpp ViewGeometryBoundsTest.cpp
          ViewGeometryObliqueTest.cpp ViewGeometryHostileTest.cpp
          OrientationShellTest.cpp OrientationCameraTest.cpp OrientationRendererTest.cpp
  LIBS quadrel_glview
  LABELS glview)

# The GL layer and the orientation drawing through the recording table.
quadrel_add_test(quadrel_glview_gl_fake_tests
  SOURCES GlLayerTest.cpp OrientationDrawingTest.cpp RecordingGlApi.cpp
  LIBS quadrel_glview
  LABELS glview)

# Renders on the real driver (llvmpipe through surfaceless EGL, no display).
quadrel_add_test(quadrel_glview_render_tests
  SOURCES GlContextRenderTest.cpp OrientationRenderTest.cpp
  LIBS quadrel_glview
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS glview gl)
