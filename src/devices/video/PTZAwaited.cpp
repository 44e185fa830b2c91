/*
 * Pairs replies with commands by order and by socket number. add() puts a command at the back with
 * no socket; an acknowledgement gives its socket to the oldest command without one, and the
 * completion later finds the command by that socket and removes it. The two take methods hand back
 * only commands still without a socket, so one the camera acknowledged is not reported as
 * unanswered.
 */
#include "devices/video/PTZAwaited.h"

#include <algorithm>

PTZAwaited::Added PTZAwaited::add(std::string what) {
    Added out;
    if (commands_.size() >= cap) {
        // An acknowledged command is dropped without being returned, since it already counts as
        // confirmed.
        if (!commands_.front().socket) out.pushedOut = commands_.front();
        commands_.pop_front();
    }
    out.id = ++nextId_;
    commands_.push_back({out.id, std::move(what), std::nullopt});
    return out;
}

void PTZAwaited::reply(const VISCA::Reply& r) {
    using Kind = VISCA::Reply::Kind;
    const auto unanswered = [&] {
        return std::find_if(commands_.begin(), commands_.end(), [](const Command& c) { return !c.socket; });
    };
    const auto inSocket = [&] {
        return std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.socket == r.socket; });
    };
    switch (r.kind) {
        case Kind::ack:
            // With A and then B sent, an acknowledgement for socket 1 marks A and one for socket 2
            // marks B; a completion in socket 2 then removes B and leaves A.
            if (auto it = unanswered(); it != commands_.end()) it->socket = r.socket;
            return;
        case Kind::completion:
            if (auto it = inSocket(); it != commands_.end()) commands_.erase(it);
            return;
        case Kind::canceled:
        case Kind::noSocket:
        case Kind::notExecutable:
            // Said of a command already running in that socket, or in place
            // of the acknowledgement of the next one.
            if (auto it = inSocket(); it != commands_.end()) {
                commands_.erase(it);
            } else if (auto next = unanswered(); next != commands_.end()) {
                commands_.erase(next);
            }
            return;
        case Kind::syntaxError:
        case Kind::bufferFull:
            if (auto it = unanswered(); it != commands_.end()) commands_.erase(it);
            return;
        case Kind::answer:
        case Kind::unknown:
            return;
    }
}

std::optional<PTZAwaited::Command> PTZAwaited::takeUnanswered(std::uint64_t id) {
    const auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.id == id; });
    // An acknowledged command stays listed, so that its completion can still find it.
    if (it == commands_.end() || it->socket) return std::nullopt;
    Command out = *it;
    commands_.erase(it);
    return out;
}

std::vector<PTZAwaited::Command> PTZAwaited::takeAllUnanswered() {
    std::vector<Command> out;
    for (auto& c : commands_)
        if (!c.socket) out.push_back(std::move(c));
    commands_.clear();
    return out;
}
