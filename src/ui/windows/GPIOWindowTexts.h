#pragma once
// What the GPIO window says, decided without widgets: the state line of the
// chosen box, the debounce field's text, and the tool tips of its cells.
#include "model/GPIOBoxDef.h"
#include "ui/mainwindow/GPIOView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace GPIOWindowTexts {

inline constexpr const char* noBoxes = "no GPIO boxes in this show \u2014 add one in Settings \u2192 GPIO";
inline constexpr const char* unnamed = "unnamed";

enum class Ink { faint, ok, alarm };
struct StateLine {
    std::string text;
    Ink ink = Ink::faint;
    bool operator==(const StateLine&) const = default;
};
// The chosen box's host and state; the text for no box at all without one.
StateLine stateLine(const GPIOBoxDef* box, const std::optional<GPIOLive>& live);

// The stored debounce of input `index` (0-based) followed by " ms", or the
// empty text when the box stores none for it: the default is not written in.
std::string debounceText(const GPIOBoxDef& box, std::size_t index);
// "20 ms": the placeholder of an empty debounce field.
std::string debouncePlaceholder();

std::string debounceTip(std::int64_t channel);
std::string nameTip(bool isInput, std::int64_t channel);
std::string monitorTip(bool isInput, std::int64_t channel, bool on);
std::string contactTip(std::int64_t channel, bool nc);
// None while the circuit is unknown.
std::optional<std::string> circuitTip(std::int64_t channel, const std::optional<bool>& closed);

// The channel as the box stores it at that 0-based index of its inputs or
// relays, or a blank one when the list is absent or shorter.
GPIOChannel storedChannel(const GPIOBoxDef& box, bool isInput, std::size_t index);

}  // namespace GPIOWindowTexts
