/*
 * Supplies the Settings tab's fixed texts and small text and width calculations, with no widgets
 * and no changing state. The sub-tab table is the one source for names, tooltips and order, and
 * lookups by name search it. A next-step button carries its target inside its identifier: one
 * function adds the prefix and another cuts it off, so the two must change together.
 */
#include "ui/settings/SettingsFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>

namespace SettingsFrame {

const std::array<SubTab, subTabCount>& subTabs() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Change subTabCount along with the list: a shorter list would still compile and leave
    // an entry with an empty name.
    static const std::array<SubTab, subTabCount> tabs{{
        {"network", "which interfaces Parlane may hear and send on; ZeroTier and VPN are off unless chosen"},
        {"listen",
         "what Parlane listens for: OSC-in and its port, and MIDI. sACN and Art-Net are switched per interface "
         "under network"},
        {"aliases", "the named destinations and devices your cues aim at, by category"},
        {"remote", "switching Parlane's Enable on and off from a desk: MIDI, OSC or a DMX channel"},
        {"show",
         "show-wide settings: start, beacon, backups, DMX timeouts, debounce — and this computer's launch settings"},
    }};
    return tabs;
}

// "listen" gives 1; "Listen" and "cues" give nothing.
std::optional<int> subTabIndex(std::string_view name) {
    const auto& tabs = subTabs();
    for (int i = 0; i < subTabCount; ++i)
        if (tabs[static_cast<std::size_t>(i)].name == name) return i;
    return std::nullopt;
}

std::string nextStepTitle(std::string_view target) {
    if (target == "cues") return "Next: cues →";
    return "Next: " + std::string(target) + " →";
}

std::string nextStepTip(std::string_view target) {
    if (target == "cues") return "go to the Cues tab and make a cue that uses these aliases";
    return "the next step of setting up: " + std::string(target);
}

std::string nextStepIdentifier(std::string_view target) { return "next:" + std::string(target); }

std::string nextStepTarget(std::string_view identifier) {
    // Five is the length of "next:", so "next:show" gives "show". The prefix itself is not
    // checked. The min keeps substr from throwing on a shorter identifier, which gives an empty
    // target.
    return std::string(identifier.substr(std::min<std::size_t>(5, identifier.size())));
}

namespace {

bool ifaceNameSameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::vector<std::string> ifacePickerLabels(const std::vector<NetInterface>& interfaces) {
    std::vector<std::string> labels{"default route"};
    for (const auto& iface : interfaces) {
        std::string label = iface.display;
        // Display "Wi-Fi" with name "en0" reads "Wi-Fi — en0"; display "EN0" with name "en0" stays
        // "EN0".
        if (!iface.name.empty() && !ifaceNameSameIgnoringCase(iface.name, iface.display)) label += " — " + iface.name;
        if (!iface.ip.empty()) label += " — " + iface.ip;
        labels.push_back(std::move(label));
    }
    return labels;
}

// The 44 is not scaled, but the cap is: at scale 1 a label of 300 gives 344, and one of 600 gives
// 560.
double ifacePickerWidth(double widestLabel, double scale) { return std::min(widestLabel + 44, 560 * scale); }

std::string trimNumber(double x) {
    // to_chars ignores the process locale (printf's "%g" would write "2,5"
    // under a German one); "general" with six digits is "%g"'s form.
    char text[32];
    // The finite and magnitude tests keep the cast to long long defined. 3.0 gives "3" and
    // 1234567.0 all its digits, while 2.5 and 1e9 go on to the general form, as "2.5" and "1e+09".
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e9) {
        const auto end = std::to_chars(text, text + sizeof text, static_cast<long long>(x)).ptr;
        // to_chars writes no closing zero, so the string is made from the two ends.
        return std::string(text, end);
    }
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

}  // namespace SettingsFrame
