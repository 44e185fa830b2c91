#pragma once
// The immediate answer of a device command: accepted and handed to the
// device's connection (with an optional note), or refused with the reason
// and nothing sent. The action runner writes resultText() into the row; every
// accepted text begins with "sent", which is how it tells the two apart.
#include <optional>
#include <string>
#include <variant>

struct SendOutcome {
    struct Sent {
        std::optional<std::string> note;
        bool operator==(const Sent&) const = default;
    };
    struct Refused {
        std::string reason;
        bool operator==(const Refused&) const = default;
    };

    std::variant<Sent, Refused> value;

    static SendOutcome sent(std::optional<std::string> note = std::nullopt) { return {Sent{std::move(note)}}; }
    static SendOutcome refused(std::string reason) { return {Refused{std::move(reason)}}; }

    bool isSent() const { return std::holds_alternative<Sent>(value); }
    // The reason of a refusal; nothing for an accepted command.
    std::optional<std::string> refusal() const;

    // "sent", "sent — <note>", or the reason unchanged.
    std::string resultText() const;

    bool operator==(const SendOutcome&) const = default;
};
