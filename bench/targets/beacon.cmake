# One send pass of the health beacon carrying 50 HyperDecks over four
# interfaces, and the deck list of 50 decks, each beside its floor.
parlane_bench(bench_beacon ${CMAKE_CURRENT_SOURCE_DIR}/BeaconPass.cpp)
target_link_libraries(bench_beacon PRIVATE parlane_beacon)
