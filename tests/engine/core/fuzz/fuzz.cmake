# Fuzz targets of the file parsers: the engine's chunked file, scanner files,
# headerless files and the slice import, seeded by make_fuzz_seeds (the
# engine's save and the volume writer). With QUADREL_FUZZ (a clang tree with
# -fsanitize=fuzzer-no-link in CMAKE_CXX_FLAGS) each target runs libFuzzer
# for 60 s as a ctest labelled "fuzz"; otherwise a plain driver runs every
# seed through each target in the normal trees.
option(QUADREL_FUZZ "Build the file fuzzers with libFuzzer (clang)" OFF)

set(fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
set(fuzz_seeds ${CMAKE_CURRENT_BINARY_DIR}/fuzz-seeds)

add_library(quadrel_fuzz_support STATIC ${fuzz_dir}/FuzzSupport.cpp)
target_compile_options(quadrel_fuzz_support PRIVATE ${QUADREL_WARNINGS})
target_include_directories(quadrel_fuzz_support PUBLIC ${PROJECT_SOURCE_DIR}
                                                       ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(quadrel_fuzz_support PUBLIC quadrel_document quadrel_volumegen)

add_executable(make_fuzz_seeds ${fuzz_dir}/SeedMaker.cpp)
target_compile_options(make_fuzz_seeds PRIVATE ${QUADREL_WARNINGS})
target_link_libraries(make_fuzz_seeds PRIVATE quadrel_fuzz_support)
add_test(NAME Fuzz.Seeds COMMAND make_fuzz_seeds ${fuzz_seeds})
set_tests_properties(Fuzz.Seeds PROPERTIES FIXTURES_SETUP FuzzSeeds LABELS "core;fuzz")

set(fuzz_programs make_fuzz_seeds)
foreach(name Qdr Scanner Headerless Import)
  string(TOLOWER ${name} corpus)
  if(QUADREL_FUZZ)
    set(program fuzz_${corpus})
    add_executable(${program} ${fuzz_dir}/${name}Fuzzer.cpp)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_test(NAME Fuzz.${name}
      COMMAND ${program} -max_total_time=60 -timeout=20 -rss_limit_mb=2048
              -print_final_stats=1 ${fuzz_seeds}/${corpus})
    set_tests_properties(Fuzz.${name} PROPERTIES
      FIXTURES_REQUIRED FuzzSeeds LABELS fuzz TIMEOUT 300)
  else()
    set(program fuzz_${corpus}_corpus)
    add_executable(${program} ${fuzz_dir}/${name}Fuzzer.cpp ${fuzz_dir}/FuzzCorpusDriver.cpp)
    add_test(NAME Fuzz.${name}Corpus COMMAND ${program} ${fuzz_seeds}/${corpus})
    set_tests_properties(Fuzz.${name}Corpus PROPERTIES FIXTURES_REQUIRED FuzzSeeds LABELS core)
  endif()
  target_compile_options(${program} PRIVATE ${QUADREL_WARNINGS})
  target_link_libraries(${program} PRIVATE quadrel_fuzz_support)
  list(APPEND fuzz_programs ${program})
endforeach()

# Request records through the entry on a prepared engine.
if(QUADREL_FUZZ)
  add_executable(fuzz_message ${fuzz_dir}/MessageFuzzer.cpp)
  target_link_options(fuzz_message PRIVATE -fsanitize=fuzzer)
  add_test(NAME Fuzz.Message
    COMMAND fuzz_message -max_total_time=60 -timeout=20 -rss_limit_mb=2048
            -print_final_stats=1 ${fuzz_seeds}/message)
  set_tests_properties(Fuzz.Message PROPERTIES FIXTURES_REQUIRED FuzzSeeds LABELS fuzz TIMEOUT 300)
  set(program fuzz_message)
else()
  add_executable(fuzz_message_corpus ${fuzz_dir}/MessageFuzzer.cpp ${fuzz_dir}/FuzzCorpusDriver.cpp)
  add_test(NAME Fuzz.MessageCorpus COMMAND fuzz_message_corpus ${fuzz_seeds}/message)
  set_tests_properties(Fuzz.MessageCorpus PROPERTIES FIXTURES_REQUIRED FuzzSeeds LABELS core)
  set(program fuzz_message_corpus)
endif()
target_compile_options(${program} PRIVATE ${QUADREL_WARNINGS})
target_link_libraries(${program} PRIVATE quadrel_entry quadrel_core quadrel_volumegen)
list(APPEND fuzz_programs ${program})

# What a fuzz tree builds.
add_custom_target(quadrel_fuzzers DEPENDS ${fuzz_programs})
