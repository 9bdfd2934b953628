# The engine facade: engine objects, the message catalogue and its handlers,
# the dispatcher and the process-wide instances.
quadrel_add_module(quadrel_core KIND STATIC
  CLASSES VolumeEngine SecondVolumeEngine EngineGlobals AxisRemap MessageCatalogue
          EngineDispatcher EngineLifecycle SettingMessages DocumentMessages CommonMessages
          ViewMessages
          RenderMessages RendererFactory OrientationRendererMaker AcquisitionHeaderCheck
          SavedViewRecord
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VolumeEnginePrepare.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeEngineRender.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeEngineSettings.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeEngineSnapshots.cpp
  DEPENDS quadrel_document quadrel_util quadrel_maths quadrel_exceptions quadrel_measure
          quadrel_render quadrel_render_geometry quadrel_glview)

# The exported entry, compiled once: linked into the shared library and into
# the tests, which call it against a statically linked engine.
add_library(quadrel_entry OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/Msg3DPool.cpp)
target_compile_options(quadrel_entry PRIVATE ${QUADREL_WARNINGS})
target_link_libraries(quadrel_entry PUBLIC quadrel_core)

# libquadrel.so: everything hidden but Msg3DPool.
add_library(quadrel SHARED)
target_link_libraries(quadrel PRIVATE quadrel_entry quadrel_core)
target_link_options(quadrel PRIVATE
  "LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/quadrel.map")
set_target_properties(quadrel PROPERTIES
  OUTPUT_NAME quadrel
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/quadrel.map)
