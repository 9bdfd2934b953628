# The volume files: reader and writer, chunk payloads, load, save, export and
# import of the engine's file, the scanner file with its tags, conversions
# and compressed blocks, headerless files, and the file messages.
add_library(quadrel_file_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/VolumeFileTestSupport.cpp)
target_compile_options(quadrel_file_test_support PRIVATE ${QUADREL_WARNINGS})
target_include_directories(quadrel_file_test_support PUBLIC ${PROJECT_SOURCE_DIR}
                                                            ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(quadrel_file_test_support PUBLIC quadrel_document)

quadrel_add_test(quadrel_file_format_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BoundedReaderTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/AtomicFileWriterTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/LzoCodecTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/QdrChunkTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/QdrSaveBytesTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/QdrExportTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/QdrRoundTripTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/QdrLoadTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/FileTransactionTest.cpp
  LIBS quadrel_file_test_support quadrel_volumegen
  LABELS core)

quadrel_add_test(quadrel_scanner_file_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KretzTagInterpreterTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/KretzSettingsRecordTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ResampleColorVolumeTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/PictureFramesTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/ScanGeometryConversionTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/HeaderlessVolumeReaderTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/SliceImportTest.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/HostileFileTest.cpp
  LIBS quadrel_file_test_support quadrel_volumegen
  LABELS core)

# The outside decompressors through the fake programs of tests/platform.
quadrel_add_test(quadrel_decompressor_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OutsideDecompressorTest.cpp
  LIBS quadrel_file_test_support quadrel_volumegen
  LABELS core)
target_compile_definitions(quadrel_decompressor_tests PRIVATE
  QUADREL_FAKE_DECOMP_DIR="${CMAKE_BINARY_DIR}/tests/fakedecomp")
add_dependencies(quadrel_decompressor_tests fake_wdecomp fake_lwdecomp)

# The file messages through the entry.
quadrel_add_test(quadrel_file_message_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/FileMessagesTest.cpp
  LIBS quadrel_test_support quadrel_core quadrel_file_test_support quadrel_volumegen
  LABELS core)
include(${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz.cmake)
