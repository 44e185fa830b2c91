/*
 * Settles the trigger controls in place and returns the layout worked out from their final state.
 */
#include "ui/editor/TriggerTypeChange.h"

#include "ui/editor/TriggerLoad.h"

TriggerLayout triggerTypeChanged(TriggerControls& controls, InlineAlias::TriggerLast& last,
                                 const std::function<std::optional<std::string>(const std::string& kind)>& create,
                                 const Settings& settings) {
    InlineAlias::interceptTriggerNewAlias(controls, last, create);
    // Comes after the alias step, since a box made there is looked up in settings here; an absent
    // box list counts as empty.
    if (controls.typeTitle() == TriggerTitles::gpioInput)
        fillGPIOInputs(controls.gpioInput, controls.gpioBox.selectedValue(), std::nullopt,
                       settings.gpioBoxes.value_or(std::vector<GPIOBoxDef>{}));
    return triggerLayout(controls);
}
