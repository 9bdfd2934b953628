# The volume smoothing filters of the measurement code: the filter object the
# engine creates, its level table, and the kernels behind it.
quadrel_add_module(quadrel_measure KIND STATIC
  CLASSES VolumeFilter FilterGrid SmoothingKernels)
