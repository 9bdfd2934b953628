# The OpenGL 3D views the engine owns: view geometry, orientation renderer
# and the GL scene base, and the GL layer they draw through (the GL table,
# the off-screen context, colours and the look-at transform).
quadrel_add_module(quadrel_glview KIND STATIC
  CLASSES ViewGeometry OrientationRenderer OrientationCamera OrientationShell GlSceneBase
          OrientationLists GlApi GlContext GlColor LookAt
          FrameVector VectorMath Point3D Line2D Plane3D
  DEPENDS quadrel_maths quadrel_document quadrel_platform_egl)
