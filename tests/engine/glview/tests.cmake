quadrel_add_test(quadrel_glview_tests
  SOURCES VectorMathTest.cpp FrameVectorTest.cpp Point3DTest.cpp Line2DTest.cpp
          Plane3DTest.cpp ViewGeometryContractTest.cpp ViewGeometryMatrixTest.cpp
          ViewGeometryFlagsTest.cpp ViewGeometryStateTest.cpp ViewGeometryBoundsTest.cpp
          ViewGeometryObliqueTest.cpp ViewGeometryHostileTest.cpp
          OrientationShellTest.cpp OrientationCameraTest.cpp OrientationRendererTest.cpp
  LIBS quadrel_glview
  LABELS glview)
