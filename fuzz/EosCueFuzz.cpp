// Eos cue-event messages on arbitrary bytes. The first byte picks the form:
// with its bit 1 clear the rest is an address (the low bit says whether a
// label comes with it, as the message's first string after a number); with
// it set the rest is an OSC message read as the OSC input reads one. An event read
// has a list and part of at least 1 and a cue number, its label is the
// message's first string, and the address built again from it reads back
// the same.
#include "devices/show/EosCue.h"
#include "net/OSCPacket.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string address;
    std::vector<OSCArg> args;
    if (data[0] & 2) {
        const OSCPacket::View bytes(data + 1, size - 1);
        auto read = OSCPacket::address(bytes);
        if (!read) return 0;
        address = std::move(*read);
        args = OSCPacket::arguments(bytes).value_or(std::vector<OSCArg>{});
    } else {
        address.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        args.push_back(std::int32_t{7});
        if (data[0] & 1) args.push_back(std::string("label"));
        args.push_back(std::string("not the label"));
    }
    std::optional<std::string> label;
    for (const auto& a : args) {
        if (a.isString()) {
            label = std::get<std::string>(a);
            break;
        }
    }

    const auto event = EosCue::parse(address, args);
    check(event == EosCue::parse(address, label));
    if (!event) return 0;
    check(address.starts_with(EosCue::eventPrefix));
    check(event->list >= 1);
    check(!event->part || *event->part >= 1);
    check(event->label == label);
    check(EosCue::action(EosCue::rawValue(event->action)) == event->action);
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
