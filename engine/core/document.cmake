# The volume document: header and user blocks, voxel buffers, angle, slice
# and picture tables, contour records.
quadrel_add_module(quadrel_document KIND STATIC
  CLASSES InfoBlock PackedBlockTable VolumeDocument
  DEPENDS quadrel_util)
