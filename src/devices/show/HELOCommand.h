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

// The record engine for the first two commands, the stream engine for the
// others.
enum class Engine { record, stream };
inline constexpr Engine engine(Command c) {
    return c == Command::record || c == Command::stopRecording ? Engine::record : Engine::stream;
}
// True for the commands that start an engine.
inline constexpr bool starts(Command c) { return c == Command::record || c == Command::stream; }

// One engine's state as the HELO reports it: 2 is recording or streaming.
struct EngineState {
    int value = 0;
    bool isRunning() const { return value == 2; }
    bool operator==(const EngineState&) const = default;
};

// Exactly one of the four texts (case and blanks count); nothing otherwise.
inline std::optional<Command> command(std::string_view raw) {
    for (auto c : allCommands)
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

}  // namespace HELO
