#pragma once
// The remote page's decisions in plain C++: the two MIDI/MSC rows, the two
// OSC address fields with their Apply button, and the DMX line. fill() shows
// a show's settings; read() writes the controls back into them. The widgets
// (RemotePageView) only show this state and hand the operator's changes back.
#include "model/Settings.h"
#include "ui/editor/RowControls.h"
#include "ui/settings/RemoteRowUI.h"

#include <optional>
#include <string>
#include <vector>

namespace RemoteAddresses {
inline const std::string enable = "/parlane/enable";
inline const std::string disable = "/parlane/disable";
}  // namespace RemoteAddresses

class RemotePageUI {
public:
    static inline const std::string title = "remote control of Parlane";
    static inline const std::string note =
        "any protocol can drive this: MIDI/MSC, OSC, or a DMX channel (\u2265 128 = enabled). Ungated and outside "
        "the cue table \u2014 works while DISABLED; matched messages are consumed";

    RemotePageUI();

    RemoteRowUI enableRow{"midi enable"};
    RemoteRowUI disableRow{"midi disable"};
    RowField enableOSCField, disableOSCField;
    bool applyEnabled = false;
    RowPopup dmxNetPopup;  // "Art-Net", "sACN"
    RowField dmxUniField, dmxChField;

    // Shows the show's remote settings in every control.
    void fill(const Settings& s);
    // Writes the controls into s. A DMX line that does not read keeps the
    // stored remote, shows it again and returns the FAULT text saying so;
    // the rest is still written.
    std::vector<std::string> read(Settings& s);
    // Apply lights exactly when an address field differs from what is
    // stored (exact, case-sensitive text).
    void refreshApplyState(const Settings& s);

    // The address a field stands for: its trimmed text, or the default.
    static std::string effectiveAddress(const std::string& text, const std::string& fallback);

private:
    void showDMX(const std::optional<RemoteDMX>& r);
};

// The DMX remote the line describes. An empty universe or channel field turns
// the remote off; text that does not read, or a universe or channel outside
// its range, is refused with a FAULT message and the stored remote kept.
struct RemoteDMXRead {
    std::optional<RemoteDMX> remote;
    std::optional<std::string> fault;
};
RemoteDMXRead readRemoteDMX(int netIndex, const std::string& uniText, const std::string& chText,
                            const std::optional<RemoteDMX>& stored);
