# The volume renderer framework: the renderer base with its tables, sample maps,
# image hand-out and frame blending, the Cartesian ray casters, and the section
# plane and render box walks.
quadrel_add_module(quadrel_render KIND STATIC
  CLASSES VolumeRendererBase GammaLut LookupTables SampleMapStorage ImageResampling
          FrameBlendState PreviewFill CartesianRayCaster CartesianRenderer50
          CartesianPlaneWalk CartesianBoxWalk CartesianColorCaster CartesianColorRenderer
          CartesianRenderer51 CartesianRenderer52 ColorRayPass
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VolumeRendererBaseImages.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeRendererBaseSampleMaps.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeRendererBaseCutLine.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/CutLine.cpp
  DEPENDS quadrel_maths quadrel_document)
