#pragma once
// The display model of a GPIO box: its rows for the GPIO window's tables,
// its block for every strip, and the reading of a typed debounce. Plain
// functions of their arguments; the callers rebuild rows and blocks ten
// times a second.
#include "model/GPIOBoxDef.h"
#include "ui/mainwindow/GPIORowModel.h"
#include "ui/mainwindow/GPIOStripBlock.h"

#include <optional>
#include <string>
#include <vector>

// What the application last read of a box through its client: input i is
// closed, relay i active (its coil on); the state words and whether the box
// is connected. Absent when there is no client (a suspended box has none).
struct GPIOLive {
    std::optional<std::vector<bool>> inputs;
    std::optional<std::vector<bool>> relays;
    std::string text;
    bool ok = false;
};

namespace GPIOView {

inline constexpr const char* intentNO = "closes when active";
inline constexpr const char* intentNC = "opens when active";

// What a typed debounce does to the stored one.
struct DebounceEdit {
    enum class Kind { set, clear, refuse };
    Kind kind = Kind::refuse;
    std::int64_t ms = 0;  // with set
    static DebounceEdit set(std::int64_t ms) { return {Kind::set, ms}; }
    static DebounceEdit clear() { return {Kind::clear, 0}; }
    static DebounceEdit refuse() { return {Kind::refuse, 0}; }
    bool operator==(const DebounceEdit&) const = default;
};

std::vector<GPIORowModel> inputRows(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& inputs);
std::vector<GPIORowModel> relayRows(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& relays);
// The block with its cells; the two counts stay 0 (block fills them in).
GPIOStripBlock stripBlock(const GPIOBoxDef& box, const std::optional<std::vector<bool>>& inputs,
                          const std::optional<std::vector<bool>>& relays, const std::string& state,
                          GPIOStripBlock::Tone tone);
// The block of a box as every strip shows it: suspended first, then the live
// state, else starting or without an address.
GPIOStripBlock block(const GPIOBoxDef& box, const std::optional<GPIOLive>& live);
// "20", " 20 ms ", "+20" set 20; "" and "ms" clear; anything else, or a
// number outside 0–10000, is refused.
DebounceEdit debounceTyped(const std::string& typed);

}  // namespace GPIOView
