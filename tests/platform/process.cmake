# The process stand-ins (child process with a deadline, private temporary
# folder, module folder) and the fake outside decompressors that the tests
# run in place of the real wdecomp and lwdecomp.
set(QUADREL_FAKE_DECOMP_DIR ${CMAKE_BINARY_DIR}/tests/fakedecomp
    CACHE INTERNAL "folder of the fake outside decompressors")
foreach(program wdecomp lwdecomp)
  add_executable(fake_${program} ${CMAKE_CURRENT_SOURCE_DIR}/FakeDecompressor.cpp)
  target_compile_options(fake_${program} PRIVATE ${QUADREL_WARNINGS})
  set_target_properties(fake_${program} PROPERTIES
    OUTPUT_NAME ${program}
    RUNTIME_OUTPUT_DIRECTORY ${QUADREL_FAKE_DECOMP_DIR})
endforeach()

quadrel_add_test(quadrel_platform_process_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChildProcessTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/PrivateTempFolderTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ModuleFolderTest.cpp
  LIBS quadrel_platform
  LABELS platform)
target_compile_definitions(quadrel_platform_process_tests PRIVATE
  QUADREL_FAKE_DECOMP_DIR="${QUADREL_FAKE_DECOMP_DIR}")
add_dependencies(quadrel_platform_process_tests fake_wdecomp fake_lwdecomp)
