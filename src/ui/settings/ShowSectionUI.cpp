/*
 * Carries a show's settings between a Settings record and plain control state, without touching a
 * widget. The constructor sets captions, hints and widths once; fill() then replaces the values,
 * and read() turns them back into settings. Text that does not read mostly leaves its optional
 * empty, while a refused beacon port leaves the stored one alone. The beacon's interface popup
 * stays outside read(): its items run parallel to beaconValues, and beaconChoice() turns an index
 * into the text to store.
 */
#include "ui/settings/ShowSectionUI.h"

#include "ui/settings/EntryRefusal.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/SettingsText.h"

#include <algorithm>

ShowSectionUI::ShowSectionUI() {
    // The order carries meaning: fill() selects index 1 for an enabled start and read() compares
    // with 1, so swapping the two texts would invert the setting.
    start.items = {"Start DISABLED \u2014 sends nothing until enabled",
                   "Start ENABLED \u2014 live as soon as the document opens"};
    start.selected = 0;
    start.shown = true;
    start.tooltip = "whether sending is Enabled or Disabled when this show opens";
    applyState = {"when ENABLED, apply the current DMX state",
                  "on Enable, every level trigger is checked against the levels already arriving: inside its range "
                  "it fires WHEN MET, outside it fires WHEN UNMET. Off: nothing fires until a level moves",
                  true};
    beacon = {"Watchkeep health beacon \u2014 multicast 239.192.83.67, UDP port",
              "send health, state and the last messages to Watchkeep", true};
    beaconPort.placeholder = "57131";
    beaconPort.tooltip = "UDP port of the health beacon Watchkeep listens for. 57131 unless changed";
    beaconPort.suggested = "57131";
    beaconPort.width = 70;
    backups = {"auto-backup on changes (\u2264 1/min, beside the document) \u2014 keep newest",
               "copies the show to a '<name> backups' folder beside it, at most once a minute; the oldest are deleted "
               "past the keep count",
               true};
    backupKeep.placeholder = "50";
    backupKeep.tooltip = "how many timestamped backup copies of the show file to keep";
    backupKeep.suggested = "50";
    backupKeep.width = 56;
    loss.tooltip =
        "seconds of silence before a universe counts as lost, so camera links fall back to the value they name. "
        "E1.31 says 2.5 s";
    loss.suggested = "2.5";
    loss.width = 56;
    silent.tooltip =
        "seconds of silence on a universe the show needs before the red strip says so. Camera links have their "
        "own, shorter, timeout above";
    silent.suggested = "10";
    silent.width = 56;
    debounce.tooltip = debounceTip;
    debounce.suggested = "100";
    debounce.width = 56;
    for (auto* f : {&beaconPort, &backupKeep, &loss, &silent, &debounce}) f->shown = true;
    beaconInterfaces.shown = true;
    beaconInterfaces.items = {allInterfaces};
    beaconInterfaces.selected = 0;
    beaconValues = {""};
}

void ShowSectionUI::fill(const Settings& s) {
    start.selected = s.startEnabled ? 1 : 0;
    applyState.on = s.effApplyStateOnEnable();
    beacon.on = s.effBeaconEnabled();
    beaconPort.text = std::to_string(s.effBeaconPort());
    backups.on = s.effBackupsEnabled();
    // The fallbacks 50 here and 100 for the debounce are also the suggested texts in the
    // constructor, and read() repeats the 100. Change them together, or the field shows another
    // default than the one it suggests.
    backupKeep.text = std::to_string(s.backupKeep.value_or(50));
    loss.text = SettingsFrame::trimNumber(s.effDmxLossSeconds());
    debounce.text = std::to_string(s.debounceMs.value_or(100));
    silent.text = SettingsFrame::trimNumber(s.effDmxSilentSeconds());
    fillBeaconInterfaces(s);
}

// Builds both lists in step. With "en0" stored, the items become "all interfaces", "en0", the
// values "", "en0", and index 1 is selected; with nothing stored only the first entry exists and
// index 0 is selected.
void ShowSectionUI::fillBeaconInterfaces(const Settings& s) {
    const std::string stored = s.beaconInterfaces.value_or("");
    beaconInterfaces.items = {allInterfaces};
    beaconValues = {""};
    if (!stored.empty()) {
        beaconInterfaces.items.push_back(stored);
        beaconValues.push_back(stored);
    }
    beaconInterfaces.selected = stored.empty() ? 0 : 1;
}

// The two must have the same order, as beaconChoice() looks up values by the popup's index;
// nothing here compares their lengths.
void ShowSectionUI::setBeaconInterfaces(const RowPopup& popup, const std::vector<std::string>& values) {
    beaconInterfaces = popup;
    beaconValues = values;
}

std::optional<std::string> ShowSectionUI::beaconChoice(int index) const {
    // The negative test comes first because the cast would turn -1, a combo box's index for no
    // selection, into a huge number. Index 0 holds "" and so also gives nothing.
    if (index < 0 || std::size_t(index) >= beaconValues.size() || beaconValues[std::size_t(index)].empty())
        return std::nullopt;
    return beaconValues[std::size_t(index)];
}

std::optional<std::string> ShowSectionUI::read(Settings& s) {
    std::optional<std::string> fault;
    s.startEnabled = start.selected == 1;
    s.applyStateOnEnable = applyState.on;
    s.beaconEnabled = beacon.on;
    // The beacon's port is not trimmed: its text reads as typed, or not. A
    // port Watchkeep listens on is not given up for a slip of the keys.
    if (beaconPort.text.empty()) {
        s.beaconPort.reset();
    } else if (const auto port = SettingsText::port(beaconPort.text)) {
        s.beaconPort = *port;
    } else {
        // s.beaconPort is untouched in this branch, so effBeaconPort() still answers with the port
        // in force. The fault text is built before the next line overwrites what was typed.
        fault = EntryRefusal::portFault(beaconPort.text, "The beacon", s.effBeaconPort());
        beaconPort.text = std::to_string(s.effBeaconPort());
    }
    s.backupsEnabled = backups.on;
    if (const auto keep = SettingsText::wholeNumber(backupKeep.text)) s.backupKeep = *keep;
    else s.backupKeep.reset();
    // Too small counts as not set and is not raised to the limit: with a least of 0.1, "0.05"
    // gives nothing and "0.1" is kept.
    const auto atLeast = [](const std::string& text, double least) -> std::optional<double> {
        const auto value = SettingsText::number(SettingsText::trimmed(text));
        if (!value || *value < least) return std::nullopt;
        return value;
    };
    s.dmxLossSeconds = atLeast(loss.text, 0.1);
    // Zero is a stored value, distinct from not set: "0" keeps 0, while an empty field resets the
    // setting and the field then shows 100.
    if (const auto ms = SettingsText::wholeNumber(SettingsText::trimmed(debounce.text)))
        s.debounceMs = std::clamp<std::int64_t>(*ms, 0, 10000);
    else s.debounceMs.reset();
    // A typed 20000 is kept as 10000: the field says the debounce in force.
    debounce.text = std::to_string(s.debounceMs.value_or(100));
    s.dmxSilentSeconds = atLeast(silent.text, 0.5);
    return fault;
}
