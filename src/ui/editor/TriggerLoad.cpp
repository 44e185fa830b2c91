#include "ui/editor/TriggerLoad.h"

TriggerChoices TriggerChoices::of(const Settings&) { return {}; }
TriggerControls initialControls(const TriggerChoices&) { return {}; }
TriggerControls loadTrigger(const Trigger&, const TriggerChoices& choices) { return initialControls(choices); }
void fillGPIOInputs(PickList&, const std::optional<std::string>&, std::optional<std::int64_t>,
                    const std::vector<GPIOBoxDef>&) {}
