# How the test code builds, decided in one place for every target under tests/.
#
# Test code runs once per test, so it builds at -O1 in the release tree (a
# fifth less compile time than -O3) and at -O0 in the sanitizer trees (a third
# less than -O1), for the same checks. The code under test keeps its own flags
# (the engine libraries, the scalar references and the benchmarks are no test
# targets here). Much of a test file's compile time goes
# to parsing GoogleTest (and, for the viewer's tests, Qt) again and again, so in
# a clang tree every test target precompiles those headers once. g++ keeps
# parsing them: its precompiled headers save little here, and with them g++ 12
# warns falsely (-Warray-bounds) inside std::string copies.

# The Qt headers the viewer's widgets and their tests include.
set(QUADREL_TEST_QT_HEADERS
  <QApplication> <QWidget> <QPainter> <QImage> <QMouseEvent> <QLabel> <QPushButton>
  <QComboBox> <QCheckBox> <QGridLayout> <QTimer>)

# Whether `target` reaches `wanted` through its link libraries.
function(quadrel_links_to target wanted result)
  set(pending ${target})
  set(seen)
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    # Imported targets of another folder's find_package are not visible here;
    # their names still match above.
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UNKNOWN_LIBRARY"
       OR type STREQUAL "SHARED_LIBRARY")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Every target defined in `directory` and the folders below it.
function(quadrel_targets_below directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    quadrel_targets_below(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(quadrel_tune_test_builds directory)
  quadrel_targets_below(${directory} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE" AND NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links OR NOT (GTest::gtest IN_LIST links OR GTest::gtest_main IN_LIST links))
      continue()
    endif()
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>
                                             $<$<CONFIG:RelWithDebInfo>:-O0>)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      continue()
    endif()
    set(headers <gtest/gtest.h>)
    quadrel_links_to(${target} Qt6::Widgets uses_qt)
    if(uses_qt)
      list(APPEND headers ${QUADREL_TEST_QT_HEADERS})
    endif()
    # C++ only; a '>' inside a generator expression is written $<ANGLE-R>.
    list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>")
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${headers}>")
  endforeach()
endfunction()
