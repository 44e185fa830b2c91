# One ARP table of 1,000 entries applied over 100 followed definitions with
# nothing to learn or move, beside the bare lookups of the same table and
# definitions.
parlane_bench(bench_apply_arp ${CMAKE_CURRENT_SOURCE_DIR}/ApplyARP.cpp)
target_link_libraries(bench_apply_arp PRIVATE parlane_shell)
