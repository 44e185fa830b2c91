#pragma once
// One row of the remote page: the MIDI or MSC message that enables (or
// disables) the show from a desk. The row keeps no model of its own: its
// pop-ups' items and selections and its fields' texts are its state, and
// RemoteRowView shows them as widgets and hands the operator's changes back.
//
// A stored trigger the pop-ups cannot show (an MSC command outside the seven,
// a channel outside 1–16) gets one extra item showing it, so reading the row
// back stores it unchanged rather than whatever the pop-up happened to hold.
#include "model/RemoteTrigger.h"
#include "ui/editor/RowControls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class RemoteRowUI {
public:
    // "Off", then the six kinds in the order RemoteTrigger lists them.
    static const std::array<std::string, 7> kindItems;
    static constexpr int channelItems = 17;  // "Any ch", "ch 1" … "ch 16"

    explicit RemoteRowUI(std::string caption);

    std::string caption;
    RowPopup kindPopup, cmdPopup, chPopup;
    RowField numField, valField, cueField, listField;
    bool listCapShown = false;
    bool cueCapShown = false;

    // The chosen kind; none for "Off".
    std::optional<RemoteTrigger::Kind> kind() const;
    // Shows the controls the chosen kind needs; hidden ones keep their text.
    void updateVisibility();
    void load(const std::optional<RemoteTrigger>& trigger);
    // The trigger the row describes; none when off or when its fields cannot
    // form one (the row keeps what was typed, and that switch is off).
    std::optional<RemoteTrigger> trigger();

private:
    // The channel of the extra channel item, while the pop-up has one.
    std::optional<std::int64_t> extraChannel;
    void resetCommands();
    void resetChannels();
};
