#include "beacon/HealthBeacon.h"

void HealthBeacon::update(std::optional<bool> enabled, std::optional<std::string> lastIn,
                          std::optional<std::string> lastOut, std::optional<std::string> doc,
                          std::optional<int> count, std::optional<std::string> decks, bool pokeNow) {
    std::lock_guard l(lock_);
    if (enabled) fields_.enabled = *enabled;
    if (lastIn) fields_.lastIn = std::move(*lastIn);
    if (lastOut) fields_.lastOut = std::move(*lastOut);
    if (doc) fields_.doc = std::move(*doc);
    if (count) fields_.count = *count;
    if (decks) fields_.decks = std::move(*decks);
    if (pokeNow) ++pokes_;
}

HealthBeacon::Fields HealthBeacon::fields() const {
    std::lock_guard l(lock_);
    return fields_;
}

int HealthBeacon::pokes() const {
    std::lock_guard l(lock_);
    return pokes_;
}
