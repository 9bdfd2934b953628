# The second engine: its axis-walk cut renders and plane walks against their
# scalar references and the plain renders of the same modes, and, through the
# static entry, the hand-over and the cut mask's attach.
quadrel_add_benchmark(second_engine_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/second_engine_bench.cpp
  LIBS quadrel_entry quadrel_reference)
