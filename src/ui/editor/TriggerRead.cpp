#include "ui/editor/TriggerRead.h"

std::variant<Trigger, std::string> readTrigger(const TriggerControls&) { return Trigger{}; }
std::variant<Trigger, std::string> readTriggerKeeping(const TriggerControls& controls, const Trigger&,
                                                      const TriggerControls&) {
    return readTrigger(controls);
}
