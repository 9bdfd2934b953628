quadrel_add_test(quadrel_maths_tests
  SOURCES QuaternionTest.cpp Transform3DTest.cpp Matrix4Test.cpp GrayMapTest.cpp
          ViewMatrixTest.cpp
  LIBS quadrel_maths
  LABELS core)
