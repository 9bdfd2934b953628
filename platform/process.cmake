# Starting the outside decompressor programs: a child process with a deadline,
# a private temporary folder, and the folder of the engine binary they are
# looked up in.
quadrel_add_module(quadrel_platform KIND STATIC
  CLASSES ChildProcess PrivateTempFolder ModuleFolder
  SYSTEM_LIBS ${CMAKE_DL_LIBS})
