# Volume filters of the measurement code. For now the filter object the
# engine creates; its smoothing routines arrive with the measurement code.
quadrel_add_module(quadrel_measure KIND STATIC CLASSES VolumeFilter)
