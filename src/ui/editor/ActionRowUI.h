#pragma once
// One editable step of a cue's action list: a kind pop-up, four general
// pop-ups, three general fields and a delay field whose meaning changes with
// the kind. The row keeps no model of its own: the selected items and the
// field texts are its state, and the selected title of the kind pop-up is
// the identity of its kind. Everything here is plain C++; ActionRowView
// shows it as widgets and hands the operator's changes back.
#include "model/ActionDSL.h"
#include "ui/editor/ActionEditorContext.h"
#include "ui/editor/RowControls.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class ActionRowUI {
public:
    static const std::array<std::string, 22> kinds;
    static inline const std::string tcAsIs = "timecode as is";
    static inline const std::string tcTimeOfDay = "timecode = time of day";
    static inline const std::string deckNames = "deck names the clip";
    static inline const std::string nameWithTime = "name clip with the time";
    // The most port items a Videohub pop-up lists: a stored port past it
    // gets one item of its own.
    static constexpr std::int64_t maxPortItems = 1024;

    explicit ActionRowUI(ActionEditorContext ctx);
    ActionRowUI(const ActionRowUI&) = delete;
    ActionRowUI& operator=(const ActionRowUI&) = delete;

    RowPopup kindPopup, popupA, popupB, popupC, popupD;
    RowField f1, f2, f3, dF;
    std::string pctLabel;
    bool pctShown = false;
    bool testShown = false;
    ActionEditorContext ctx;
    std::optional<std::string> heloUnknownCmd;
    std::function<void()> onChange;
    std::function<void(ActionRowUI&)> onRemove;

    // What the alias pop-up of a row of the kind lists and its "＋ New…"
    // makes; none for a kind that names no alias, or a title that is no kind.
    static std::optional<AliasSort> namesOf(const std::string& kind);

    std::string kindTitle() const { return kindPopup.title().value_or(""); }
    void setKind(const std::string& title) { kindPopup.select(title); }

    void configure();
    // The operator changed a pop-up or a field: intercept "＋ New…",
    // configure, refresh the MIDI hints, tell the list. False when the row
    // was destroyed while an inline creation ran (the caller then touches
    // nothing of it).
    bool changed();
    void removeTapped() {
        if (onRemove) onRemove(*this);
    }
    // Hands the built step (or why it does not build) to the test path.
    void testTapped();

    std::optional<MIDIAlias> midiDev() const;
    std::optional<std::string> midiDevName() const;
    std::int64_t midiChannelValue() const;
    static std::optional<std::string> aliasValue(const RowPopup& popup);

    std::vector<std::string> aliasItems(const std::string& kind, const std::string& emptyText) const;
    std::vector<std::string> midiAliasItems() const;
    std::vector<std::string> midiChannelItems() const;
    std::vector<std::string> gpioRelayItems() const;
    VideohubPorts vhPortsForSelection() const;

    // Refills a pop-up keeping its choice. keepOutside keeps a selected item
    // that the new list does not hold (a loaded command the list lacks).
    static void setPopup(RowPopup& popup, std::vector<std::string> items, bool keepOutside = false);
    void refreshMIDIHints();
    void refreshPercent();
    bool interceptNewAlias();

    std::variant<Action, DSLError> build() const;
    BuiltActions buildTimed() const;
    std::optional<std::int64_t> preDelayMS() const;
    void load(const Action& action);

    // The port a Videohub port pop-up stands for: the item's position for a
    // listed port, the stored number for an item of its own; 0 with nothing
    // selected or with "—", the item of a hub that lists no ports.
    std::int64_t selectedPort(const RowPopup& popup, bool output) const;

private:
    void fillPorts(RowPopup& popup, const std::vector<std::string>& titles, bool output);
    void extendPorts(RowPopup& popup, std::int64_t port, bool output);

    // What each of pop-ups A–D was last filled with (an alias kind code or
    // a fixed list): a choice carries over only into a list of the same sort.
    std::array<std::string, 4> filledAs;
    // The ports past the cap a loaded step carried, each shown as one item
    // of its own at the end of its pop-up.
    std::optional<std::int64_t> outExtra, inExtra;
    // Outlives the row only as a weak reference: tells changed() whether
    // the row survived an inline creation's dialog.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};
