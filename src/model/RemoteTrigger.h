#pragma once
// The MIDI or MSC message that switches the show's gate from a desk: the
// show holds one to enable and one to disable. Which fields count depends on
// the kind:
//   note, pc, aftertouch  number (note or program) and channel, when set;
//   cc                    number (controller), value and channel, when set;
//   mscGo                 cue (unset: the empty cue) and list, when set;
//   mscCmd                cmd, an MSC command name (unset: the empty name).
// An unset value, channel or list matches any.
//
// JSON: {"kind", "number", "value", "channel", "cue", "list", "cmd"}; kind
// (its word) and number always written, the others only when set. Read
// leniently: a missing kind is note, a missing number 0; a kind word that
// names no kind fails the document.
#include "model/JsonFields.h"
#include "model/RemoteEvent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RemoteTrigger {
    enum class Kind { note, cc, pc, aftertouch, mscGo, mscCmd };

    // Every kind, in the order the settings offer them.
    static constexpr std::array<Kind, 6> allKinds{Kind::note,       Kind::cc,    Kind::pc,
                                                  Kind::aftertouch, Kind::mscGo, Kind::mscCmd};
    // The MSC commands an mscCmd trigger may name, in the order offered.
    static constexpr std::array<std::string_view, 7> mscCommands{"ALL_OFF", "RESTORE", "RESET", "STOP",
                                                                 "RESUME",  "GO_OFF",  "FIRE"};

    // The kind's word in the file: "note", "cc", "pc", "aftertouch", "mscGo", "mscCmd".
    static std::string_view rawValue(Kind kind);
    // The kind as the settings name it: "MIDI note", "MSC GO cue", ...
    static std::string_view label(Kind kind);
    static std::optional<Kind> kindNamed(std::string_view rawValue);

    Kind kind = Kind::note;
    std::int64_t number = 0;
    std::optional<std::int64_t> value;
    std::optional<std::int64_t> channel;  // counted from 1
    std::optional<std::string> cue;
    std::optional<std::string> list;
    std::optional<std::string> cmd;

    bool matches(const RemoteEvent& event) const;

    // One line: "cc 7=127 ch 1", "note 60", "MSC GO 5 · list 2", "MSC ALL_OFF".
    std::string display() const;

    static RemoteTrigger fromJson(const jsonio::Reader& r);
    nlohmann::json toJson() const;

    bool operator==(const RemoteTrigger&) const = default;
};
