#pragma once
// The four commands a HELO step names, stored in the show by their texts.
#include <array>
#include <optional>
#include <string_view>

namespace HELO {

enum class Command { record, stopRecording, stream, stopStreaming };

inline constexpr std::array<Command, 4> allCommands = {Command::record, Command::stopRecording, Command::stream,
                                                       Command::stopStreaming};

inline std::string_view rawValue(Command c) {
    switch (c) {
        case Command::record:
            return "record";
        case Command::stopRecording:
            return "stop recording";
        case Command::stream:
            return "stream";
        case Command::stopStreaming:
            return "stop streaming";
    }
    return "record";
}

// The number the HELO takes for a command: its place in the list plus one.
inline constexpr int value(Command c) { return static_cast<int>(c) + 1; }

// The device's two engines, named in a status answer by these texts.
enum class Engine { record, stream };

inline std::string_view rawValue(Engine e) { return e == Engine::record ? "record" : "stream"; }
// Exactly "record" or "stream"; nothing otherwise.
inline std::optional<Engine> engine(std::string_view raw) {
    if (raw == "record") return Engine::record;
    if (raw == "stream") return Engine::stream;
    return std::nullopt;
}
// The engine's word in the device status line.
inline std::string_view shortName(Engine e) { return e == Engine::record ? "rec" : "stream"; }
// The parameter that reports the engine's state.
inline std::string_view stateParam(Engine e) {
    return e == Engine::record ? "eParamID_ReplicatorRecordState" : "eParamID_ReplicatorStreamState";
}

// The record engine for the first two commands, the stream engine for the
// others.
inline constexpr Engine engine(Command c) {
    return c == Command::record || c == Command::stopRecording ? Engine::record : Engine::stream;
}
// True for the commands that start an engine.
inline constexpr bool starts(Command c) { return c == Command::record || c == Command::stream; }

// Exactly one of the four texts (case and blanks count); nothing otherwise.
inline std::optional<Command> command(std::string_view raw) {
    for (auto c : allCommands)
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

}  // namespace HELO
