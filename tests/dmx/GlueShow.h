#pragma once
// Small makers for the show and machine pieces the DMX part's tests use.
#include "model/CameraLink.h"
#include "model/CueEntry.h"
#include "model/DMXAlias.h"
#include "model/IfaceRule.h"

#include <optional>
#include <string>

namespace glueshow {

inline DMXAlias alias(std::string name, std::string net, std::int64_t universe) {
    DMXAlias a;
    a.name = std::move(name);
    a.net = std::move(net);
    a.universe = universe;
    return a;
}

// A cue whose DMX level trigger watches a channel of an alias.
inline CueEntry levelCue(std::string slot, std::int64_t channel, bool enabled = true) {
    CueEntry e;
    e.enabled = enabled;
    e.trigger = trigger::DmxLevel{std::move(slot), channel, 100, std::nullopt};
    return e;
}

// A cue that sets a level on an alias.
inline CueEntry sendCue(std::string slot, bool enabled = true) {
    CueEntry e;
    e.enabled = enabled;
    e.actions.push_back(action::DmxSet{std::move(slot), 1, 255});
    return e;
}

inline CameraLink link(std::string slot, std::int64_t channel, bool enabled = true, std::string param = "gain") {
    CameraLink l;
    l.camera = "cam";
    l.param = std::move(param);
    l.slot = std::move(slot);
    l.channel = channel;
    if (!enabled) l.enabled = false;
    return l;
}

// A rule that hears and sends everything, as a new rule does.
inline IfaceRule rule(std::string name) {
    IfaceRule r;
    r.name = std::move(name);
    return r;
}
inline IfaceRule off(std::string name) {
    IfaceRule r = rule(std::move(name));
    r.enabled = false;
    return r;
}

}  // namespace glueshow
