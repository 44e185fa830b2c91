// The state already there when the show is switched ENABLED, a document is
// opened or a source first delivers: level and GPIO triggers fire on edges,
// so the cues whose condition already holds are fired here, and every
// DMX-driven camera link is written its current level. Main thread.
#include "engine/DMXInput.h"

#include "devices/show/ModbusClient.h"
#include "model/DMXNet.h"

#include <map>

namespace {

const char* const kJoin = "  \u00B7  ";

std::string firedText(const std::vector<FireResult>& fired) {
    std::string text;
    for (const auto& r : fired) {
        if (!text.empty()) text += kJoin;
        text += r.entry->name + (r.phase == FireResult::Phase::rangeExit ? " \u25B6 WHEN UNMET" : " \u25B6 WHEN MET");
    }
    return text;
}

bool inUniverse(std::int64_t channel) { return channel >= 1 && channel <= 512; }

}  // namespace

void DMXInput::applyCurrentDMXState(const std::string& reason, const std::optional<std::string>& onlySlot) {
    applyDMXState({{reason, onlySlot, nullptr}});
}

void DMXInput::applyFirstFrameState(const std::string& slot, const DMXReceiver::Levels* firstFrame) {
    applyFirstFramesState({{slot, firstFrame}});
}

void DMXInput::applyFirstFramesState(const std::vector<DMXFirstFrame>& frames) {
    std::vector<StatePass> passes;
    passes.reserve(frames.size());
    for (const auto& f : frames)
        if (!appliedStateSlots.count(f.slot)) passes.push_back({"first frame of " + f.slot, f.slot, f.levels});
    if (!passes.empty()) applyDMXState(passes);
}

void DMXInput::applyDMXState(const std::vector<StatePass>& passes) {
    if (!enabled || !doc.settings.effApplyStateOnEnable()) return;

    // One frame per alias for the whole pass, so triggers and links of one
    // alias see the same levels. The frame follows the alias's pin: a level
    // from another console on the same universe must not fire its cues.
    // A first frame is judged on its own levels: the receiver may hold a
    // later frame already, whose changes reach here after this pass.
    // Only a universe arriving now counts: the last levels of a desk that
    // fell silent minutes ago are no state of the show.
    // Several aliases' first frames share one look at the show's triggers:
    // a desk starting hundreds of universes at once would otherwise walk
    // every trigger once per universe on the main thread. Each alias still
    // has its own rows and runs its own fires, in the order they came.
    bool everySlot = false;
    std::map<std::string, const DMXReceiver::Levels*> passSlots;
    for (const auto& pass : passes) {
        if (!pass.onlySlot) everySlot = true;
        else passSlots.emplace(*pass.onlySlot, pass.firstFrame);
    }
    std::map<std::string, std::optional<DMXReceiver::Frame>> frames;
    const auto now = platform::monoNow();
    const auto silentAfter = platform::fromSeconds(dmxSilentTimeout());
    auto frameOf = [&](const std::string& slot) -> const std::optional<DMXReceiver::Frame>& {
        auto it = frames.find(slot);
        if (it != frames.end()) return it->second;
        std::optional<DMXReceiver::Frame> frame;
        const auto given = passSlots.find(slot);
        if (given != passSlots.end() && given->second) {
            frame.emplace();
            frame->levels = *given->second;
        } else {
            frame = frameForSlot(slot);
            if (frame && frame->lastFrame < now - silentAfter) frame.reset();
        }
        return frames.emplace(slot, std::move(frame)).first->second;
    };
    const auto looked = [&](const std::string& slot) { return everySlot || passSlots.count(slot) > 0; };
    std::set<std::string> applied;
    auto level = [&](const std::string& slot, std::int64_t channel) -> std::optional<std::int64_t> {
        if (!looked(slot)) return std::nullopt;
        if (!inUniverse(channel)) return std::nullopt;
        const auto& frame = frameOf(slot);
        if (!frame) return std::nullopt;
        applied.insert(slot);
        return frame->levels[static_cast<std::size_t>(channel - 1)];
    };
    const auto allFired = router.evaluateCurrent(level);
    // Each alias's pass runs the fires of its own triggers.
    std::map<std::string, std::vector<FireResult>> firedBySlot;
    if (!everySlot) {
        for (const auto& r : allFired)
            if (const auto* t = std::get_if<trigger::DmxLevel>(&r.entry->trigger)) firedBySlot[t->slot].push_back(r);
    }

    for (const auto& pass : passes) {
        // A cue fired by an earlier alias's pass may have switched the show
        // off: the later aliases' cues wait for their next change.
        if (!enabled) break;
        const auto& onlySlot = pass.onlySlot;
        std::map<std::string, int> written;  // camera → links written
        if (doc.settings.cameraLinks) {
            for (const auto& link : *doc.settings.cameraLinks) {
                if (!link.effEnabled() || !link.valid()) continue;
                int value = 0;
                if (const auto manual = manualOverrides.find(link.id); manual != manualOverrides.end()) {
                    value = manual->second;
                } else {
                    if (onlySlot && *onlySlot != link.slot) continue;
                    if (!inUniverse(link.channel)) continue;
                    const auto& frame = frameOf(link.slot);
                    if (!frame) continue;
                    applied.insert(link.slot);
                    value = frame->levels[static_cast<std::size_t>(link.channel - 1)];
                }
                if (writeLink(link, value)) ++written[link.camera];
            }
        }
        if (!onlySlot) appliedStateSlots.insert(applied.begin(), applied.end());
        else if (applied.count(*onlySlot)) appliedStateSlots.insert(*onlySlot);

        if (!written.empty()) {
            std::string text;
            for (const auto& [camera, count] : written) {
                if (!text.empty()) text += kJoin;
                text += camera + " \u00D7 " + std::to_string(count);
            }
            addRow("\u2014", "system", "applied current DMX state to camera(s) (" + pass.reason + "): " + text);
        }
        const std::vector<FireResult>* fired = &allFired;
        if (onlySlot) {
            const auto mine = firedBySlot.find(*onlySlot);
            if (mine == firedBySlot.end()) continue;
            fired = &mine->second;
        }
        if (!fired->empty()) {
            addRow("\u2014", "system", "applied current DMX state (" + pass.reason + "): " + firedText(*fired));
            runMatches(*fired);
        }
    }
}

void DMXInput::applyCurrentGPIOState(const std::string& reason, const std::optional<std::string>& onlyBox) {
    if (!enabled || !doc.settings.effApplyStateOnEnable()) return;

    // One snapshot per box for the whole pass.
    std::map<std::string, std::optional<ModbusClient::Snapshot>> snapshots;
    auto snapshotOf = [&](const std::string& box) -> const std::optional<ModbusClient::Snapshot>& {
        auto it = snapshots.find(box);
        if (it == snapshots.end()) {
            std::optional<ModbusClient::Snapshot> snap;
            if (const auto client = gpioBoxes.find(box); client != gpioBoxes.end() && client->second)
                snap = client->second->snapshot();
            it = snapshots.emplace(box, std::move(snap)).first;
        }
        return it->second;
    };
    auto noLevel = [](const std::string&, std::int64_t) -> std::optional<std::int64_t> { return std::nullopt; };
    auto gpio = [&](const std::string& box, std::int64_t input) -> std::optional<bool> {
        if (onlyBox && *onlyBox != box) return std::nullopt;
        const auto& snap = snapshotOf(box);
        if (!snap || snap->state != ModbusClient::Snapshot::State::connected || !snap->inputs) return std::nullopt;
        if (input < 1 || input > static_cast<std::int64_t>(snap->inputs->size())) return std::nullopt;
        return (*snap->inputs)[static_cast<std::size_t>(input - 1)];
    };
    const auto fired = router.evaluateCurrent(noLevel, gpio);

    if (onlyBox) {
        appliedStateBoxes.insert(*onlyBox);
    } else {
        for (const auto& [name, client] : gpioBoxes) {
            const auto& snap = snapshotOf(name);
            if (snap && snap->state == ModbusClient::Snapshot::State::connected) appliedStateBoxes.insert(name);
        }
    }

    if (!fired.empty()) {
        addRow("\u2014", "system", "applied current GPIO state (" + reason + "): " + firedText(fired));
        runMatches(fired);
    }
}

std::optional<int> DMXInput::currentDMXLevel(const std::string& slot, std::int64_t channel) const {
    if (!inUniverse(channel)) return std::nullopt;
    const auto frame = frameForSlot(slot);
    if (!frame) return std::nullopt;
    return frame->levels[static_cast<std::size_t>(channel - 1)];
}

std::string DMXInput::dmxLevelExcuse(const std::string& slot) const {
    const DMXAlias* alias = nullptr;
    for (const auto& a : doc.settings.dmxAliases) {
        if (a.name != slot) continue;
        alias = &a;
        break;
    }
    if (!alias) return "no such universe";
    const bool sacn = DMXNet::isSACN(alias->net);
    const std::string protocol(DMXNet::protocolName(alias->net));
    // Whether the allowing rule's interface is present is the banner's to say.
    for (const auto& rule : machine.effectiveRules())
        if (rule.effEnabled() && (sacn ? rule.sacn : rule.artnet))
            return "waiting for " + protocol + " u" + std::to_string(alias->universe);
    return "not listening \u2014 no interface allows " + protocol;
}

bool DMXInput::isManual(const CameraLink& link) const { return manualOverrides.count(link.id) > 0; }
