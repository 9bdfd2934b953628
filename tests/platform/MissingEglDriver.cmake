# cmake -DPROGRAM=<a GL test binary> -P MissingEglDriver.cmake
#
# Runs a GL test binary on a machine whose EGL driver cannot start: GLVND gets
# a vendor list that names no file, so no display initialises. With CI=true
# (as scripts/check runs its tests) the run must fail and say why; without CI
# (a developer's own ctest) the same tests are skipped and the run passes.
set(reason "no EGL driver: the surfaceless display cannot be initialised")

foreach(ci true unset)
  if(ci STREQUAL "true")
    set(ci_setting CI=true)
  else()
    set(ci_setting --unset=CI)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${ci_setting}
            __EGL_VENDOR_LIBRARY_FILENAMES=${CMAKE_CURRENT_LIST_DIR}/no-such-vendor.json
            __EGL_VENDOR_LIBRARY_DIRS=${CMAKE_CURRENT_LIST_DIR}/no-such-folder
            ${PROGRAM}
    RESULT_VARIABLE exit_code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  string(FIND "${output}" "${reason}" reason_at)
  if(reason_at EQUAL -1)
    message(FATAL_ERROR "CI ${ci}: the run does not name the missing driver:\n${output}")
  endif()
  if(ci STREQUAL "true")
    if(exit_code EQUAL 0 OR NOT output MATCHES "\\[  FAILED  \\]")
      message(FATAL_ERROR "CI=true: a run without an EGL driver passed (exit ${exit_code}):\n${output}")
    endif()
  elseif(NOT exit_code EQUAL 0 OR NOT output MATCHES "\\[  SKIPPED \\]")
    message(FATAL_ERROR "without CI: the run did not skip (exit ${exit_code}):\n${output}")
  endif()
endforeach()
