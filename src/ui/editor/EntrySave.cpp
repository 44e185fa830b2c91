/*
 * Turns what the cue editor holds into plain results: texts for its debounce, group and compiled
 * views, and the outcome of a save. saveEntry copies the working entry, overwrites it with each
 * field reading in turn and stops at the first refusal. The cue table and the collapsed groups
 * arrive as const references and are changed as copies inside the plan, so a refusal leaves the
 * caller's data as it was.
 */
#include "ui/editor/EntrySave.h"

#include "model/NumberText.h"
#include "model/WhiteSpace.h"
#include "ui/editor/FieldReading.h"

#include <algorithm>

namespace EntrySave {

std::string debounceGhost(std::int64_t ms) { return ms >= 1 ? "global " + NumberText::integer(ms) : "global off"; }

std::string debounceTooltip(std::int64_t effectiveMs) {
    return "if the same message reaches this cue again within this many milliseconds \u2014 main and backup QLab "
           "answering one GO \u2014 the second is ignored.\nBlank follows the show (" +
           NumberText::integer(effectiveMs) + " ms); 0 fires on every copy.";
}

std::vector<std::string> groupItems(const std::vector<CueEntry>& entries) {
    std::vector<std::string> groups;
    for (const auto& e : entries)
        if (e.group && !e.group->empty()) groups.push_back(*e.group);
    // Sorting has to come first, because unique drops repeats only where they stand next to each
    // other.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    return groups;
}

std::string compiledText(const std::vector<Action>& actions, const std::vector<Action>& exitActions) {
    const std::string a = ActionDSL::text(actions);
    if (exitActions.empty()) return a.empty() ? "(no actions yet)" : a;
    // With exit actions but no actions, the text starts at the exit heading, without an empty line
    // above it.
    return a + (a.empty() ? "" : "\n") + "\u2014 exit \u2014\n" + ActionDSL::text(exitActions);
}

std::variant<SavePlan, std::string> saveEntry(const std::vector<CueEntry>& entries,
                                              const std::set<std::string>& collapsedGroups, const SaveInput& in) {
    CueEntry e = in.working;
    // Each reading is tested for its failure type before std::get takes the value, since std::get
    // throws on the wrong alternative.
    if (const auto* message = std::get_if<std::string>(&in.trigger)) return *message;
    e.trigger = std::get<Trigger>(in.trigger);
    if (const auto* failed = std::get_if<DSLError>(&in.actions)) return "actions: " + failed->message;
    e.actions = std::get<std::vector<Action>>(in.actions);
    if (const auto* failed = std::get_if<DSLError>(&in.exitActions)) return "exit actions: " + failed->message;
    e.exitActions = std::get<std::vector<Action>>(in.exitActions);

    // The name is tested untrimmed, so one made of blanks is kept as typed. The summary needs the
    // trigger assigned above.
    e.name = in.name.empty() ? e.trigger.summary() : in.name;
    const std::string group(WhiteSpace::trimmedBlanks(in.group));
    e.group = group.empty() ? std::nullopt : std::optional(group);

    // Clears the value copied from the working entry; otherwise emptying the field would keep the
    // old debounce.
    e.debounceMs.reset();
    if (const std::string debounce(WhiteSpace::trimmedBlanks(in.debounce)); !debounce.empty()) {
        // Text that is no number is said, not quietly dropped: the operator
        // meant a debounce and would otherwise get the show's.
        const auto ms = FieldReading::wholeNumber(debounce);
        if (!ms) return std::string("debounce must be a whole number of ms 0\u201310000, or empty to follow the show");
        // A readable number outside the range is pulled to the nearer end, not refused: 20000 is
        // stored as 10000 and -5 as 0.
        e.debounceMs = std::clamp<std::int64_t>(*ms, 0, maxDebounceMs);
    }

    SavePlan plan;
    plan.entries = entries;
    if (in.isNew) {
        plan.entries.push_back(e);
        plan.triggerChanged = true;
    } else {
        const auto it = std::find_if(plan.entries.begin(), plan.entries.end(),
                                     [&](const CueEntry& other) { return other.id == e.id; });
        // Saving into nothing would close the sheet as if stored and lose
        // every edit made in it.
        if (it == plan.entries.end())
            return std::string("this entry was removed from the show while it was open here \u2014 nothing saved");
        // Must be compared before the next line overwrites the old entry.
        plan.triggerChanged = !(it->trigger == e.trigger);
        *it = e;
    }
    plan.saved = e;
    plan.collapsedGroups = collapsedGroups;
    // erase returns how many it removed, so a group that was not collapsed leaves writeCollapsed
    // absent.
    if (!group.empty() && plan.collapsedGroups.erase(group) > 0)
        plan.writeCollapsed = std::vector<std::string>(plan.collapsedGroups.begin(), plan.collapsedGroups.end());
    return plan;
}

}  // namespace EntrySave
