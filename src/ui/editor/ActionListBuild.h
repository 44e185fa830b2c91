#pragma once
// Turning a column of action rows into one list of steps, and a stored list
// into the rows that show it. A row's delay and a wait in front of its step
// are one thing: the row builds as the wait and then the step, and loading
// folds the pair back into one row.
#include "ui/editor/ActionRowUI.h"

#include <optional>
#include <variant>
#include <vector>

namespace ActionListBuild {

// One row to make from a stored list: its step, and the wait folded into
// its delay field, copied unchanged even outside what the field accepts.
struct FoldedStep {
    Action step;
    std::optional<std::int64_t> delayMs;
    bool operator==(const FoldedStep&) const = default;
};

// A wait directly before a step of another kind becomes that step's delay;
// a wait before a wait, or at the end, stays a row of its own.
std::vector<FoldedStep> foldWaits(const std::vector<Action>& actions);

// For saving: every row, or the first that fails, numbered by its place in
// the editor ("action 2: delay must be 1–10000 ms").
std::variant<std::vector<Action>, DSLError> buildAll(const std::vector<const ActionRowUI*>& rows);

// For the preview: the rows that build, the others left out.
std::vector<Action> previewActions(const std::vector<const ActionRowUI*>& rows);

// For "▶ TEST ALL": the first row's failure with its own message, else
// the preview.
BuiltActions testAll(const std::vector<const ActionRowUI*>& rows);

}  // namespace ActionListBuild
