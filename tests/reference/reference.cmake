# The scalar references of the renderer kernels: plain step-by-step statements of
# the ray caster and of the image hand-out, built without vectorisation so that
# they stay the scalar baseline the tests and benchmarks compare against. They
# build their own tables and read only the public headers, so they link nothing
# of the engine.
add_library(quadrel_reference STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ReferenceTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CartesianReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResampleReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SectionPlaneReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CartesianColorReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AxisCutReference.cpp)
target_include_directories(quadrel_reference PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_options(quadrel_reference PRIVATE ${QUADREL_WARNINGS} -fno-tree-vectorize)

# The references of the acquisition-grid families and the generated acquisitions
# they read.
add_library(quadrel_geometry_reference STATIC
  ${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry0Volumes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/ProbeVolumes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry0Reference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry0RayReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry0ColorRayReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry0VolumeReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/ProbeReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/ProbeRegionReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/ProbeRayReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry/MappedReference.cpp)
target_compile_options(quadrel_geometry_reference PRIVATE ${QUADREL_WARNINGS} -fno-tree-vectorize)
target_link_libraries(quadrel_geometry_reference PUBLIC quadrel_reference)
