#pragma once
// One MIDI or MSC message as the remote gate sees it: the MIDI and MSC
// handlers describe what they heard with one of these and ask whether it is
// the show's remote enable or disable trigger before any cue is matched.
// MIDI channels count from 1.
#include <optional>
#include <string>
#include <variant>

namespace remoteEvent {

struct Note {        // a note-on
    int note = 0;
    int velocity = 0;
    int channel = 1;
    bool operator==(const Note&) const = default;
};

struct CC {          // a control change
    int controller = 0;
    int value = 0;
    int channel = 1;
    bool operator==(const CC&) const = default;
};

struct PC {          // a program change
    int program = 0;
    int channel = 1;
    bool operator==(const PC&) const = default;
};

struct Aftertouch {  // a polyphonic aftertouch
    int note = 0;
    int pressure = 0;
    int channel = 1;
    bool operator==(const Aftertouch&) const = default;
};

struct MscGo {       // an MSC GO, with its cue list when it names one
    std::string cue;
    std::optional<std::string> list;
    bool operator==(const MscGo&) const = default;
};

struct MscCmd {      // any other MSC command, by its name (ALL_OFF, FIRE, ...)
    std::string name;
    bool operator==(const MscCmd&) const = default;
};

} // namespace remoteEvent

struct RemoteEvent : std::variant<remoteEvent::Note, remoteEvent::CC, remoteEvent::PC, remoteEvent::Aftertouch,
                                  remoteEvent::MscGo, remoteEvent::MscCmd> {
    using Variant = std::variant<remoteEvent::Note, remoteEvent::CC, remoteEvent::PC, remoteEvent::Aftertouch,
                                 remoteEvent::MscGo, remoteEvent::MscCmd>;
    using Variant::Variant;
};
