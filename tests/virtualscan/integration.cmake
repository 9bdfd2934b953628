# libsweepcast.so with the real engine and filter, on phantoms the test
# writes through the engine's entry into the build folder, and a colour twin
# written with the volume generator.
quadrel_add_test(sweepcast_engine_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/integration/EngineSession.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/PhantomVolume.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/FanPhantom.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/SweepcastEngineTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/ColourTwinTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/ObliqueEngineTest.cpp
  LIBS sweepcast quadrel denoll quadrel_volumegen
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS "virtualscan;integration;gl")
target_compile_definitions(sweepcast_engine_tests PRIVATE
  SWEEPCAST_TEST_FOLDER="${CMAKE_CURRENT_BINARY_DIR}")
