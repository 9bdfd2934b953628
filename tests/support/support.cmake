# Helpers shared by the engine's tests: the entry call with sentinel reply
# words and a table check of the reply. The entry is linked in with the
# engine statically, so tests see the same globals the entry uses.
add_library(quadrel_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Msg3DCall.cpp)
target_compile_options(quadrel_test_support PRIVATE ${QUADREL_WARNINGS})
target_include_directories(quadrel_test_support PUBLIC ${PROJECT_SOURCE_DIR}
                                                       ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(quadrel_test_support PUBLIC quadrel_entry quadrel_core GTest::gtest)
