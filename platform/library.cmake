# Loading a library by path and resolving its entry; finding the program's folder.
quadrel_add_module(quadrel_platform_library KIND STATIC CLASSES SharedLibrary ExecutableFolder
  SYSTEM_LIBS ${CMAKE_DL_LIBS})
