#include "ui/editor/InlineAlias.h"

namespace InlineAlias {
Dialog dialogFor(const std::string&) { return {}; }
std::variant<std::string, Refusal> makeAlias(const std::string&, const std::vector<std::string>&,
                                             const std::set<std::string>&, Settings&) {
    return Refusal{"not yet"};
}
std::string monitorText(const std::string& name, const std::string& kind) {
    return "alias created inline: " + name + " (" + kind + ")";
}
PickList* triggerPopup(TriggerControls&, const std::string&) { return nullptr; }
void aliasMade(TriggerControls&, const std::string&, const std::string&) {}
void interceptTriggerNewAlias(TriggerControls&, TriggerLast&,
                              const std::function<std::optional<std::string>(const std::string&)>&) {}
}  // namespace InlineAlias
