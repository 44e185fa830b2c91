# The reconcile of every device kind over 100 definitions that did not
# change, beside its floor.
parlane_bench(bench_reconcile ${CMAKE_CURRENT_SOURCE_DIR}/Reconcile.cpp)
target_link_libraries(bench_reconcile PRIVATE parlane_orchestration)
