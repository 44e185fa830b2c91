#pragma once
// Creating a missing alias or device from the cue editor: the small dialog
// per kind code, what "Create" adds to the show's settings, and how a made
// name reaches the trigger pop-ups. The sheet runs the dialog; every
// decision is here.
#include "model/Settings.h"
#include "ui/editor/TriggerControls.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace InlineAlias {

struct Field {
    std::string placeholder;
    std::string initial;  // the text the field opens with
    bool operator==(const Field&) const = default;
};

struct Dialog {
    std::string kind;         // the kind it creates: one of the ten codes ("midi" for any other)
    std::string message;      // "New OSC destination"
    std::string informative;  // empty for none
    std::vector<Field> fields;  // the name first, then host / port / net / universe as the kind asks
    std::string create = "Create", cancel = "Cancel";
    bool operator==(const Dialog&) const = default;
};

// The dialog of a kind code; a code outside the ten gets the MIDI alias's.
Dialog dialogFor(const std::string& kind);

// A refusal: the dialog stays open with what was typed and shows why.
struct Refusal {
    std::string message;
    bool operator==(const Refusal&) const = default;
};

// "Create" pressed with these field texts (in the dialog's field order):
// appends the definition to `settings` and answers its trimmed name, or
// says why nothing was made. `known` is every alias and device name the
// show defines (exact text; letter case counts).
std::variant<std::string, Refusal> makeAlias(const std::string& kind, const std::vector<std::string>& texts,
                                             const std::set<std::string>& known, Settings& settings);

// The Monitor row's message: "alias created inline: Desk (osc)"; give it
// the kind that was made (Dialog::kind), so an unknown code says "midi".
std::string monitorText(const std::string& name, const std::string& kind);

// The trigger pop-ups that can create, in the order "＋ New…" is looked for
// in them, with their kind codes.
inline const std::vector<std::string> triggerKinds = {"dmx", "eos", "gpio", "midi"};
// The pick list of a kind among the controls: dmxAlias, eosConsole,
// gpioBox, midiPort; none for any other kind.
PickList* triggerPopup(TriggerControls& controls, const std::string& kind);

// A made name put into the trigger pop-up of its kind (editorAliasMade
// after recording the name): added before "＋ New…" unless an item carries
// it already, the pop-up's choice unchanged; "(no DMX alias yet)" and
// "(no GPIO box yet)" become "(pick a DMX alias)" and "(pick a GPIO box)".
void aliasMade(TriggerControls& controls, const std::string& kind, const std::string& name);

// The last real choice of each trigger pop-up, by kind code: the value of
// its item (none for a placeholder). Emptied when the sheet opens.
using TriggerLast = std::map<std::string, std::optional<std::string>>;

// Acts on "＋ New…" chosen in a trigger pop-up. For each of the four in
// order: a real choice is remembered in `last`; "＋ New…" runs `create`
// with the kind (the dialog; it answers the made name, or nothing when
// cancelled), and a made name is put in with aliasMade, chosen and
// remembered; nothing made takes the pop-up back to its last real choice,
// else to its placeholder, else to its first item.
void interceptTriggerNewAlias(TriggerControls& controls, TriggerLast& last,
                              const std::function<std::optional<std::string>(const std::string& kind)>& create);

}  // namespace InlineAlias
