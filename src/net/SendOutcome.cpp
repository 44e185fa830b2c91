/*
 * Reads the outcome by whichever alternative the variant holds: a refusal yields its reason, an
 * accepted command "sent" with its note.
 */
#include "net/SendOutcome.h"

std::optional<std::string> SendOutcome::refusal() const {
    if (const auto* r = std::get_if<Refused>(&value)) return r->reason;
    return std::nullopt;
}

std::string SendOutcome::resultText() const {
    if (const auto* r = std::get_if<Refused>(&value)) return r->reason;
    const auto& note = std::get<Sent>(value).note;
    if (!note) return "sent";
    return "sent — " + *note;
}
