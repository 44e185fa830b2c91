/*
 * Silences repeats by remembering only the latest fault text, so faults A, B, A are all said.
 */
#include "net/FaultOnce.h"

std::optional<std::string> FaultOnce::failure(const std::string& text) {
    if (said == text) return std::nullopt;
    said = text;
    return text;
}

std::optional<std::string> FaultOnce::cleared(const std::string& recovery) {
    if (!said) return std::nullopt;
    said.reset();
    return recovery;
}
