# The catalogue's settings and saved view: a zoom message against the direct
# call, a snapshot save and restore against a copy of its bytes, and the file
# save with its saved view against the document save alone.
quadrel_add_benchmark(catalogue_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/catalogue_bench.cpp
  LIBS quadrel_entry)
