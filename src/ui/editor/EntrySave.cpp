#include "ui/editor/EntrySave.h"

namespace EntrySave {
std::string debounceGhost(std::int64_t) { return {}; }
std::string debounceTooltip(std::int64_t) { return {}; }
std::vector<std::string> groupItems(const std::vector<CueEntry>&) { return {}; }
std::string compiledText(const std::vector<Action>&, const std::vector<Action>&) { return {}; }
std::variant<SavePlan, std::string> saveEntry(const std::vector<CueEntry>&, const std::set<std::string>&,
                                              const SaveInput&) {
    return std::string("not yet");
}
}  // namespace EntrySave
