# The library as its callers see it: a C program linked against it, a
# dlopen by path, the exported symbol list, and (release tree only, since a
# sanitized library cannot load into a plain interpreter) a ctypes caller.

add_executable(entry_from_c ${CMAKE_CURRENT_SOURCE_DIR}/EntryFromC.c)
target_include_directories(entry_from_c PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_options(entry_from_c PRIVATE -Wall -Wextra -pedantic)
target_link_libraries(entry_from_c PRIVATE quadrel)
add_test(NAME Abi.EntryFromC COMMAND entry_from_c)
set_tests_properties(Abi.EntryFromC PROPERTIES LABELS "core;abi")

quadrel_add_test(entry_dlopen_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EntryDlopenTest.cpp
  LIBS ${CMAKE_DL_LIBS} LABELS "core;abi")
target_compile_definitions(entry_dlopen_test PRIVATE QUADREL_LIBRARY_PATH="$<TARGET_FILE:quadrel>")
add_dependencies(entry_dlopen_test quadrel)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME Abi.ExportList
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.py $<TARGET_FILE:quadrel> Msg3DPool)
set_tests_properties(Abi.ExportList PROPERTIES LABELS "core;abi")

if(NOT QUADREL_SANITIZE)
  add_test(NAME Abi.Ctypes
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/entry_ctypes.py $<TARGET_FILE:quadrel>)
  set_tests_properties(Abi.Ctypes PROPERTIES LABELS "core;abi")
endif()
