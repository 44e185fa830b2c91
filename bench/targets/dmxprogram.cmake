# The program-level DMX run (bench/dmx_program.py): the show it runs the built
# program with, written into a home of its own.
parlane_harness(bench_dmxprogram_show ${CMAKE_CURRENT_SOURCE_DIR}/DMXProgramShow.cpp)
target_link_libraries(bench_dmxprogram_show PRIVATE parlane_model)
