#pragma once
// Reading the trigger controls back into a trigger when the operator saves:
// the first failing check gives the one message the "Can't save entry"
// alert shows. Numbers are read strictly and the same in every locale.
#include "model/Trigger.h"
#include "ui/editor/TriggerControls.h"

#include <string>
#include <variant>

// The trigger the controls say, or the message of the first check that
// fails ("note 0–127", "cue number must be digits and dots" …).
std::variant<Trigger, std::string> readTrigger(const TriggerControls& controls);

// The trigger to save for an entry that was opened with `stored` shown as
// `loaded`: when the controls now read exactly as they read when loaded,
// the stored trigger itself, so a trigger the controls cannot show as it is
// (a cue number with blanks, a range stored high end first, `every` stored
// false) is kept, never changed behind the operator's back; otherwise
// readTrigger. A stored trigger that does not read (a CC value of 300, a
// channel outside 1–16) is refused with its message until it is mended.
std::variant<Trigger, std::string> readTriggerKeeping(const TriggerControls& controls, const Trigger& stored,
                                                      const TriggerControls& loaded);
