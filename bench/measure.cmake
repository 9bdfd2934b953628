# The contour shell, the rim detector, the breast outline and the contour
# search against the plain passes each of them is built from.
quadrel_add_benchmark(measure
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/measure_bench.cpp
  LIBS quadrel_measure)
