# The message fuzzer against the recording engine: libFuzzer in a fuzz tree
# (QUADREL_FUZZ) for QUADREL_FUZZ_SECONDS like the engine's fuzz targets,
# otherwise a driver of fixed-seed random inputs.
set(sweepcast_fuzz_sources $<TARGET_OBJECTS:sweepcast_objects>
                           ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/MessageFuzzer.cpp)
if(QUADREL_FUZZ)
  add_executable(fuzz_sweepcast_messages ${sweepcast_fuzz_sources})
  target_link_options(fuzz_sweepcast_messages PRIVATE -fsanitize=fuzzer)
  add_test(NAME Fuzz.SweepcastMessages
    COMMAND fuzz_sweepcast_messages -max_total_time=${QUADREL_FUZZ_SECONDS} -timeout=20
            -print_final_stats=1)
  set_tests_properties(Fuzz.SweepcastMessages PROPERTIES LABELS fuzz TIMEOUT ${QUADREL_FUZZ_TIMEOUT})
  add_dependencies(quadrel_fuzzers fuzz_sweepcast_messages)
else()
  add_executable(fuzz_sweepcast_messages_smoke ${sweepcast_fuzz_sources}
                 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RandomInputDriver.cpp)
  add_test(NAME Fuzz.SweepcastMessagesSmoke COMMAND fuzz_sweepcast_messages_smoke)
  set_tests_properties(Fuzz.SweepcastMessagesSmoke PROPERTIES LABELS "virtualscan;fuzz-smoke")
endif()
foreach(program fuzz_sweepcast_messages fuzz_sweepcast_messages_smoke)
  if(TARGET ${program})
    target_compile_options(${program} PRIVATE ${QUADREL_WARNINGS})
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${program} PRIVATE sweepcast_recording_engine)
  endif()
endforeach()
