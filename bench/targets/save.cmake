# The main thread's hold when an edit saves a show of 1,000 cues and 100 DMX
# aliases, beside the edit waiting for its write (and File → Save, which
# waits) and the bare encode and synced write of the file; and how long an
# edit stays unwritten.
parlane_harness(bench_save ${CMAKE_CURRENT_SOURCE_DIR}/ShowSave.cpp)
target_link_libraries(bench_save PRIVATE parlane_shell)
