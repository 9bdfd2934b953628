# The render road through the entry: preparation and renderer factory, the
# acquisition header check, the render pass and read-back, smoothing and the
# filter levels, and the restore of a saved view.
quadrel_add_test(quadrel_render_road_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/road/RoadTestSupport.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/RoadSpies.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/MainRoadTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/RendererChoiceTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/ColourFileRoadTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/SpyFixture.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/RenderPassTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/SavedViewTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/CatalogueTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/CatalogueTableTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/SnapshotTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/CutLineTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/CameraStateTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/OrientationRowsTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/engine/render/SectionPlaneReference.cpp
  LIBS quadrel_test_support quadrel_file_test_support quadrel_core quadrel_volumegen
       quadrel_reference
  LABELS core)

# The orientation picture through the entry on the real driver (llvmpipe
# through surfaceless EGL, no display).
quadrel_add_test(quadrel_orientation_image_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/road/RoadTestSupport.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/road/OrientationImageTest.cpp
  LIBS quadrel_test_support quadrel_file_test_support quadrel_core quadrel_volumegen
  ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1 MESA_SHADER_CACHE_DISABLE=true
  LABELS core gl)
