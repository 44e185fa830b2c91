#include "shell/SecondLaunch.h"

#include "net/DeviceText.h"

namespace SecondLaunch {

namespace {
const std::string kRaised = "raised";
const std::string kNotRaised = "not raised: ";
const std::string kQuits = "; this launch quits, so that no cue is translated twice.";
// The most characters of the other copy's reason said here.
constexpr std::size_t kWhyChars = 200;
} // namespace

Forward forward(bool windowExists, bool visible, bool minimized) {
    // A request that comes while the launch is still loading the show (an
    // alert of its own runs the event loop) finds no window yet.
    if (!windowExists) return {false, "it is not built yet"};
    if (minimized) return {false, "it stayed minimized"};
    if (!visible) return {false, "it did not come on screen"};
    return {true, {}};
}

std::string runningRow(const Forward& f) {
    if (f.brought) return "Parlane was started again \u2014 this window was brought forward; the new launch quit";
    return "Parlane was started again \u2014 this window could not be brought forward (" + f.why +
           "); the new launch quit";
}

std::string answerLine(const Forward& f) { return f.brought ? kRaised : kNotRaised + f.why; }

std::optional<Forward> readAnswer(const std::optional<std::string>& line) {
    if (!line) return std::nullopt;
    if (*line == kRaised) return Forward{true, {}};
    if (!line->starts_with(kNotRaised) || line->size() == kNotRaised.size()) return std::nullopt;
    // Another process's words go on this launch's terminal, escaped as the
    // session log escapes outside text (a raw U+009B, or a lone 0x9B byte,
    // would start a terminal's escape sequence), and not much of them.
    return Forward{false, DeviceText::shown(std::string_view(*line).substr(kNotRaised.size()), kWhyChars)};
}

std::string laterLaunchWords(const std::optional<Forward>& answered) {
    if (!answered) return "It was asked to bring its window forward" + kQuits;
    if (answered->brought) return "Its window has been brought forward" + kQuits;
    return "Its window could not be brought forward (" + answered->why + ")" + kQuits;
}

} // namespace SecondLaunch
