quadrel_add_test(quadrel_exceptions_tests
  SOURCES qexExceptionTest.cpp
  LIBS quadrel_exceptions
  LABELS measure)
