# One helper per kind of target, so every folder declares its classes and
# dependencies in one place.

set(QUADREL_WARNINGS -Wall -Wextra -Wshadow)
if(QUADREL_WERROR)
  list(APPEND QUADREL_WARNINGS -Werror)
endif()

# In a fuzz tree (QUADREL_FUZZ) the targets of the calling folder and below
# carry libFuzzer's coverage hooks: the code the fuzz targets reach. The hooks do
# nothing in a program that is no fuzz target; test code goes without them.
macro(quadrel_fuzz_coverage)
  if(QUADREL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endmacro()

# quadrel_add_module(<target> KIND STATIC|OBJECT CLASSES A B ... [SOURCES f.cpp ...]
#                    [DEPENDS t ...] [SYSTEM_LIBS l ...])
# A class name X stands for X.h and X.cpp in the calling folder.
function(quadrel_add_module target)
  cmake_parse_arguments(ARG "" "KIND" "CLASSES;SOURCES;DEPENDS;SYSTEM_LIBS" ${ARGN})
  set(sources ${ARG_SOURCES})
  foreach(class IN LISTS ARG_CLASSES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${class}.cpp)
  endforeach()
  if(NOT ARG_KIND)
    set(ARG_KIND STATIC)
  endif()
  add_library(${target} ${ARG_KIND} ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(${target} PRIVATE ${QUADREL_WARNINGS})
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
  if(ARG_SYSTEM_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_SYSTEM_LIBS})
  endif()
endfunction()

# quadrel_add_test(<name> SOURCES a.cpp ... [LIBS t ...] [LABELS l ...]
#                  [ENVIRONMENT VAR=value ...])
# A GoogleTest binary whose cases CTest discovers one by one.
function(quadrel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUADREL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # Tests never append to the user's measurement debug log: it is off unless a test
  # chooses a file of its own.
  set(ARG_ENVIRONMENT "QUADREL_MEASURE_LOG=" ${ARG_ENVIRONMENT})
  # Labels and environment go on every discovered case from a script CTest
  # reads after the discovered list (list values do not survive discovery).
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${script}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\"\n"
       "                       ENVIRONMENT \"${ARG_ENVIRONMENT}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# quadrel_add_benchmark(<name> SOURCES a.cpp ... [LIBS t ...])
function(quadrel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUADREL_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY QUADREL_BENCHMARKS ${name})
endfunction()
