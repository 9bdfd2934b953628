# The file stream, the checked byte image and the free image routines.
quadrel_add_module(quadrel_util KIND STATIC CLASSES BinaryFile ByteImage ImageRoutines
  DEPENDS quadrel_maths quadrel_exceptions)
