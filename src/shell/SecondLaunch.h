#pragma once
// The words of a second launch, in plain terms a test can reach: what the
// running copy makes of the request to bring its window forward, what it
// answers the later launch, and what each of the two says. Each says only
// what happened: a window that did not come forward is never said to have.
#include <optional>
#include <string>

namespace SecondLaunch {

// What became of the running copy's window once it was asked forward.
struct Forward {
    bool brought = false;
    std::string why;  // when not brought: "it is not built yet", ...
};
Forward forward(bool windowExists, bool visible, bool minimized);

// The running copy's Monitor row.
std::string runningRow(const Forward& f);

// The one line the running copy answers on the socket, and its reading by
// the later launch; a copy that answered nothing (an older one, or one too
// busy to answer in time) reads as nothing.
std::string answerLine(const Forward& f);
std::optional<Forward> readAnswer(const std::optional<std::string>& line);

// The later launch's second terminal line, under "Parlane is already running".
std::string laterLaunchWords(const std::optional<Forward>& answered);

} // namespace SecondLaunch
