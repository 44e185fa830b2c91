// Eos cue-event addresses on arbitrary text (the first byte says whether a
// label comes with it): an event read has a list and part of at least 1 and
// a cue number, and the address built again from it reads back the same.
#include "engine/EosCueEvent.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view address(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<std::string> label;
    if (data[0] & 1) label = "label";

    const auto event = EosCue::parse(address, label);
    if (!event) return 0;
    check(address.starts_with(EosCue::eventPrefix));
    check(event->list >= 1);
    check(!event->part || *event->part >= 1);
    check(event->label == label);
    const auto value = EosCue::cueValue(event->cue);
    check(value.has_value() && *value >= 0);

    std::string again = std::string(EosCue::eventPrefix) + std::to_string(event->list) + "/" + event->cue + "/";
    if (event->part) again += std::to_string(*event->part) + "/";
    again += EosCue::rawValue(event->action);
    check(EosCue::parse(again, label) == event);

    // A trigger naming exactly this cue accepts the event only when it fires.
    check(EosCue::matches(event->list, value, std::nullopt, *event) == (event->action == EosCue::Action::fire));
    return 0;
}
