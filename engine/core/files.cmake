# The volume files: the engine's chunked file (.qdr) with its chunk classes,
# the scanner's tagged file with its tag interpreter, geometry conversion and
# compressed blocks, and headerless files. Built into the volume document,
# whose load, save, export and import operations they are; LZO1X from the
# system's liblzo2, the outside decompressors through the platform stand-ins.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LZO2 REQUIRED IMPORTED_TARGET GLOBAL lzo2)

target_sources(quadrel_document PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/AtomicFileWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BoundedReader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FirstViewPlacement.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HeaderlessVolumeReader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzFileReader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzSettingsRecord.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzSliceImport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzSliceRecords.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzTagInterpreter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/KretzTagList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LzoCodec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OutsideDecompressor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PictureFrames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrAngleChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrDocumentReader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrDocumentWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrEntryIo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrInfoChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrPictureChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrRecordChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrSliceChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrUserChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/QdrVoxelChunk.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ResampleColorVolume.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RowOrder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScanGeometryConversion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/VoxelLayout.cpp)
target_link_libraries(quadrel_document PUBLIC quadrel_platform PkgConfig::LZO2)
