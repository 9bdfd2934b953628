# The in-memory drawing surface of the contour shell.
quadrel_add_test(platform_canvas_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoftCanvasTest.cpp
  LIBS quadrel_platform_canvas LABELS platform)
