#pragma once
// Everything the sheet decides after the operator changes the trigger type,
// the condition, an alias pop-up or a level field, in order: "＋ New…" in a
// trigger pop-up is acted on first, then a GPIO input trigger's inputs are
// refilled for the chosen box (keeping the chosen input), then the layout.
#include "model/Settings.h"
#include "ui/editor/InlineAlias.h"
#include "ui/editor/TriggerLayout.h"

#include <functional>
#include <optional>
#include <string>

// `settings` is the show's live settings: a GPIO box made by `create` is
// found there when the inputs are refilled.
TriggerLayout triggerTypeChanged(TriggerControls& controls, InlineAlias::TriggerLast& last,
                                 const std::function<std::optional<std::string>(const std::string& kind)>& create,
                                 const Settings& settings);
