# The scalar references of the renderer kernels: plain step-by-step statements of
# the ray caster and of the image hand-out, built without vectorisation so that
# they stay the scalar baseline the tests and benchmarks compare against.
add_library(quadrel_reference STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CartesianReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResampleReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CartesianColorReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AxisCutReference.cpp)
target_include_directories(quadrel_reference PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
target_compile_options(quadrel_reference PRIVATE ${QUADREL_WARNINGS} -fno-tree-vectorize)
target_link_libraries(quadrel_reference PUBLIC quadrel_render)
