# Reads every include line under viewer/ and fails on one that points up or
# sideways between the viewer's folders, or anywhere but platform/ and the
# public headers under include/ (never into the engine). The arrows point
# down: app -> view -> binding, controls -> numbers.
#   cmake -DROOT=<source tree> -P IncludeArrows.cmake
cmake_minimum_required(VERSION 3.20)

set(below_app app view binding controls numbers)
set(below_view view binding controls numbers)
set(below_binding binding numbers)
set(below_controls controls numbers)
set(below_numbers numbers)

file(GLOB public RELATIVE ${ROOT}/include LIST_DIRECTORIES true ${ROOT}/include/*)
set(outside platform ${public})

set(failures "")
file(GLOB loose RELATIVE ${ROOT} ${ROOT}/viewer/*.h ${ROOT}/viewer/*.cpp)
foreach(source IN LISTS loose)
  string(APPEND failures "\n  ${source} lies outside the viewer's folders")
endforeach()

foreach(folder app view binding controls numbers)
  file(GLOB_RECURSE sources RELATIVE ${ROOT}
       ${ROOT}/viewer/${folder}/*.h ${ROOT}/viewer/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" path "${line}")
      string(REPLACE "/" ";" parts "${path}")
      list(GET parts 0 top)
      set(allowed FALSE)
      if(top STREQUAL "viewer")
        list(LENGTH parts depth)
        if(depth GREATER 2)
          list(GET parts 1 target)
          if(target IN_LIST below_${folder})
            set(allowed TRUE)
          endif()
        endif()
      elseif(top IN_LIST outside)
        set(allowed TRUE)
      endif()
      if(NOT allowed)
        string(APPEND failures "\n  ${source} includes ${path}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the viewer's arrows:${failures}")
endif()
