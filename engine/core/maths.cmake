# Maths value types and the gray map. An object library, so the virtual-scan
# library can build the same objects into itself.
quadrel_add_module(quadrel_maths KIND OBJECT CLASSES Quaternion Transform3D Matrix4 GrayMap)
