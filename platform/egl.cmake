# Off-screen OpenGL: EGL's surfaceless display and pbuffers through GLVND.
find_package(OpenGL REQUIRED COMPONENTS EGL OpenGL)
quadrel_add_module(quadrel_platform_egl KIND STATIC CLASSES EglOffscreen
  SYSTEM_LIBS OpenGL::EGL OpenGL::OpenGL)
