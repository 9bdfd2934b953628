# The OpenGL 3D views the engine owns: view geometry, orientation renderer
# and the GL scene base. For now the polymorphic shells the engine holds.
quadrel_add_module(quadrel_glview KIND STATIC
  CLASSES ViewGeometry OrientationRenderer OrientationCamera OrientationShell GlSceneBase
          FrameVector VectorMath Point3D Line2D Plane3D
  DEPENDS quadrel_maths quadrel_document)
