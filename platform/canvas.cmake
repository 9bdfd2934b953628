# A 24-bit drawing surface in memory for the contour shell of the measurement code.
quadrel_add_module(quadrel_platform_canvas KIND STATIC CLASSES SoftCanvas)
