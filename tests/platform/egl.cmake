quadrel_add_test(quadrel_platform_egl_tests
  SOURCES EglOffscreenTest.cpp
  LIBS quadrel_platform_egl
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS platform gl)

# Under CI=true a GL test that cannot start its EGL display fails instead of
# skipping; shown once, on this binary with no EGL driver to load.
add_test(NAME Platform.MissingEglDriverFailsUnderCi
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quadrel_platform_egl_tests>
          -P ${CMAKE_CURRENT_SOURCE_DIR}/MissingEglDriver.cmake)
set_tests_properties(Platform.MissingEglDriverFailsUnderCi PROPERTIES LABELS "platform;gl")
