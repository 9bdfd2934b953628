# The smoothing filters and their level table against step-by-step references.
quadrel_add_test(quadrel_filter_tests
  SOURCES SmoothingReference.cpp VolumeFilterTest.cpp
  LIBS quadrel_measure
  LABELS measure)

# Its own binary: it replaces the global operator new.
quadrel_add_test(quadrel_filter_allocation_tests
  SOURCES SmoothingReference.cpp VolumeFilterAllocationTest.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/FailingAllocations.cpp
  LIBS quadrel_measure
  LABELS measure)
