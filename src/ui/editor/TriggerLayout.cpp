#include "ui/editor/TriggerLayout.h"

TriggerLayout triggerLayout(const TriggerControls&) { return {}; }
std::string asPercent(std::string_view, std::string_view) { return {}; }
