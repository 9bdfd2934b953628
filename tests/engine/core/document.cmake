quadrel_add_test(quadrel_document_tests
  SOURCES InfoBlockTest.cpp PackedBlockTableTest.cpp VolumeDocumentTest.cpp
  LIBS quadrel_document
  LABELS core)
