#pragma once
// Showing a stored trigger in the editor's trigger controls, so that the
// sheet shows the cue as stored and saving it unchanged stores the same
// trigger again.
#include "model/GPIOBoxDef.h"
#include "model/Settings.h"
#include "model/Trigger.h"
#include "ui/editor/TriggerControls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the show offers the trigger pop-ups when the sheet opens.
struct TriggerChoices {
    std::vector<std::string> dmxAliases;   // DMX alias names, in the show's order
    std::vector<std::string> eosConsoles;  // Eos console names
    std::vector<GPIOBoxDef> gpioBoxes;     // whole, for their input counts and names
    std::vector<std::string> midiAliases;  // MIDI alias names

    static TriggerChoices of(const Settings& settings);
};

// The controls of a sheet before any trigger is loaded: every field empty;
// the pick lists filled from the show ("(no DMX alias yet)" and "(no GPIO
// box yet)" only when the show has none, "any port", "any console", each
// ending in "＋ New…"); the GPIO inputs not filled yet.
TriggerControls initialControls(const TriggerChoices& choices);

// The initial controls with the trigger shown: the type, its fields, a
// stored name the show lacks as "<name>  (not in this show)", a MIDI port
// that was the "＋ New…" marker as "(pick a port)", the DMX condition
// worked out from lo and hi, and the GPIO inputs filled for the chosen box.
TriggerControls loadTrigger(const Trigger& trigger, const TriggerChoices& choices);

// Refills a GPIO input pick list for the box named `box` (the first box of
// that name in `boxes`; none or an unknown name: 8 unnamed inputs) and
// selects `keep`, or when absent the input the list had selected (input 1
// when none), held to the box's inputs. Items are titled as the GPIO view
// names inputs ("3 · Door") and valued with the input number.
void fillGPIOInputs(PickList& inputs, const std::optional<std::string>& box, std::optional<std::int64_t> keep,
                    const std::vector<GPIOBoxDef>& boxes);
