# The single-instance check: a scan of /proc.
quadrel_add_module(quadrel_platform_instance KIND STATIC CLASSES ProcessScan)
