# The engine facade through its entry: message table, lifecycle, routing and
# document round trips, the engine objects and the axis remapping.
quadrel_add_test(quadrel_facade_tests
  SOURCES MessageTableTest.cpp EngineLifecycleTest.cpp SettingRoutingTest.cpp
          AxisRemapTest.cpp DocumentRoundTripTest.cpp AngleTableCopyTest.cpp
          VolumeEngineTest.cpp
  LIBS quadrel_test_support quadrel_core
  LABELS core)

# Its own binary: it replaces the global operator new.
quadrel_add_test(quadrel_facade_allocation_tests
  SOURCES CreateEngineAllocationTest.cpp ${PROJECT_SOURCE_DIR}/tests/support/FailingAllocations.cpp
  LIBS quadrel_test_support quadrel_core
  LABELS core)
