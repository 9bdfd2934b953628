quadrel_add_test(quadrel_util_tests
  SOURCES BinaryFileTest.cpp ByteImageTest.cpp ImageRoutinesTest.cpp
  LIBS quadrel_util
  LABELS core)
