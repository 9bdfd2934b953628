# Loading a library by path: the viewer's fake virtual-scan library serves as
# the library to load.
quadrel_add_test(platform_library_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SharedLibraryTest.cpp
  LIBS quadrel_platform_library LABELS platform)
target_compile_definitions(platform_library_tests PRIVATE
  BRISCA_FAKE_SWEEPCAST="$<TARGET_FILE:sweepcast_fake>"
  PLATFORM_TEST_FOLDER="$<TARGET_FILE_DIR:platform_library_tests>")
add_dependencies(platform_library_tests sweepcast_fake)
