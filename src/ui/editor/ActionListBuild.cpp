/*
 * Folds a stored list into editor rows and joins the rows' own timed builds back into one list of
 * steps. The three builders differ in what a failing row does: saving stops and numbers it, the
 * preview drops it, a test run stops with the bare message.
 */
#include "ui/editor/ActionListBuild.h"

#include "model/NumberText.h"

namespace ActionListBuild {

std::vector<FoldedStep> foldWaits(const std::vector<Action>& actions) {
    std::vector<FoldedStep> rows;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto* wait = std::get_if<action::Wait>(&actions[i]);
        // Wait 200, Wait 300, OSC gives a Wait row of 200 and an OSC row delayed by 300. The size
        // check comes first so that the last step never reads past the end.
        if (wait && i + 1 < actions.size() && !std::holds_alternative<action::Wait>(actions[i + 1])) {
            rows.push_back({actions[i + 1], wait->ms});
            ++i;
        } else {
            rows.push_back({actions[i], std::nullopt});
        }
    }
    return rows;
}

std::variant<std::vector<Action>, DSLError> buildAll(const std::vector<const ActionRowUI*>& rows) {
    std::vector<Action> steps;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto built = rows[i]->buildTimed();
        // The index counts from 0, so a failure at index 1 reads "action 2".
        if (const auto* failed = std::get_if<DSLError>(&built))
            return DSLError{"action " + NumberText::integer(std::int64_t(i) + 1) + ": " + failed->message};
        for (auto& step : std::get<std::vector<Action>>(built)) steps.push_back(std::move(step));
    }
    return steps;
}

std::vector<Action> previewActions(const std::vector<const ActionRowUI*>& rows) {
    std::vector<Action> steps;
    for (const auto* row : rows) {
        auto built = row->buildTimed();
        if (auto* ok = std::get_if<std::vector<Action>>(&built))
            for (auto& step : *ok) steps.push_back(std::move(step));
    }
    return steps;
}

BuiltActions testAll(const std::vector<const ActionRowUI*>& rows) {
    for (const auto* row : rows) {
        auto built = row->buildTimed();
        if (auto* failed = std::get_if<DSLError>(&built)) return *failed;
    }
    // Every row has just built, so this second pass leaves none out.
    return previewActions(rows);
}

}  // namespace ActionListBuild
