# The volume renderer framework: the renderer base with its tables, sample maps,
# image hand-out and frame blending, and the Cartesian ray casters.
quadrel_add_module(quadrel_render KIND STATIC
  CLASSES VolumeRendererBase GammaLut LookupTables SampleMapStorage ImageResampling
          FrameBlendState PreviewFill CartesianRayCaster CartesianRenderer50
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VolumeRendererBaseImages.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/VolumeRendererBaseSampleMaps.cpp
  DEPENDS quadrel_maths quadrel_document)
