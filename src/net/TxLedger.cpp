/*
 * Keeps send counts under one mutex; a snapshot is a copy, so readers compare without holding it.
 */
#include "net/TxLedger.h"

TxLedger& TxLedger::shared() {
    static TxLedger ledger;
    return ledger;
}

void TxLedger::note(const std::string& iface, const std::string& kind) {
    std::lock_guard l(lock_);
    ++counts_[iface][kind];
}

TxLedger::Counts TxLedger::snapshot() const {
    std::lock_guard l(lock_);
    return counts_;
}
