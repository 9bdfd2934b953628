# libsweepcast.so with the real engine and filter, on phantoms the test
# writes through the engine's entry into the build folder, and a colour twin
# written with the volume generator.
# The phantoms, written through the engine's entry; the benchmarks use them too.
add_library(sweepcast_phantoms STATIC ${CMAKE_CURRENT_SOURCE_DIR}/integration/PhantomVolume.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/integration/FanPhantom.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/integration/RampPhantom.cpp)
target_compile_options(sweepcast_phantoms PRIVATE ${QUADREL_WARNINGS})
target_include_directories(sweepcast_phantoms PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(sweepcast_phantoms PUBLIC quadrel)

quadrel_add_test(sweepcast_engine_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/integration/EngineSession.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/SweepcastEngineTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/ColourTwinTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/ObliqueEngineTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/SliceDepthTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/integration/HeaderFitTest.cpp
  LIBS sweepcast sweepcast_phantoms denoll quadrel_volumegen quadrel_stored_fan
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS "virtualscan;integration;gl")
target_compile_definitions(sweepcast_engine_tests PRIVATE
  SWEEPCAST_TEST_FOLDER="${CMAKE_CURRENT_BINARY_DIR}")
