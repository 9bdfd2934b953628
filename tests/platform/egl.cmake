quadrel_add_test(quadrel_platform_egl_tests
  SOURCES EglOffscreenTest.cpp
  LIBS quadrel_platform_egl
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS platform gl)
