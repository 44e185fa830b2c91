#pragma once
// What the GPIO window's edits do to the show: one channel's settings
// stored in their normal form, and a whole box put on the Monitor strip or
// taken off it. Plain functions of the document's list of boxes; the
// application saves, applies and refreshes around them.
#include "model/GPIOBoxDef.h"
#include "model/GPIOChannel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GPIOEdits {

// The first box of that exact name, or nothing.
GPIOBoxDef* findBox(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& name);

// The channel as it is stored: the name trimmed (absent when blank); an
// input keeps its debounce and never a contact, a relay keeps "nc" or
// nothing and never a debounce; the Monitor flag true or absent.
GPIOChannel normalForm(const GPIOChannel& channel, bool isInput);

// Stores channel n (from 1) of the first box of that name: the list grows
// with blank channels up to n, blank channels at its end are dropped, and
// a list left empty becomes absent. False, and nothing changed, without a
// list, a box of that name, or with n below 1.
bool setChannel(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& box, bool isInput, std::int64_t n,
                const GPIOChannel& channel);

// Every channel of the first box of that name on the Monitor strip, or
// none. False, and nothing changed, without such a box.
bool setOnMonitor(std::optional<std::vector<GPIOBoxDef>>& boxes, const std::string& box, bool on);

}  // namespace GPIOEdits
