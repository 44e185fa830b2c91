#pragma once
// One ordered list of a cue's steps as a scrolling column of action rows,
// with "+ Add Action" and "▶ TEST ALL" under it. The cue editor makes one
// for the actions and one for the exit actions.
#include "ui/editor/ActionListBuild.h"
#include "ui/editor/ActionRowView.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PlateButton;
class QScrollArea;
class QVBoxLayout;

class ActionListEditor : public QWidget {
    Q_OBJECT
public:
    ActionListEditor(ActionEditorContext ctx, const std::vector<Action>& actions, QWidget* parent = nullptr);

    // Makes, wires and appends one row, loaded with the step when one is
    // given; does not call onChange.
    ActionRowView* appendRow(const std::optional<Action>& load = std::nullopt);
    void addTapped();
    std::variant<std::vector<Action>, DSLError> buildAll() const;
    std::vector<Action> previewActions() const;
    void testAllTapped();
    void showTestControls(bool shown);

    const std::vector<ActionRowView*>& rows() const { return rows_; }
    QScrollArea* scroll() const { return scroll_; }
    PlateButton* addButton() const { return addBtn_; }
    PlateButton* testAllButton() const { return testAllBtn_; }

    // Called after a row is added or removed and after every change in a row.
    std::function<void()> onChange;
    // The label test-all runs carry.
    std::string testLabel = "actions";

private:
    void removeRow(ActionRowView* row);
    std::vector<const ActionRowUI*> rowStates() const;
    void changedNow() {
        if (onChange) onChange();
    }

    ActionEditorContext ctx_;
    std::vector<ActionRowView*> rows_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* rowsStack_ = nullptr;
    PlateButton* addBtn_ = nullptr;
    PlateButton* testAllBtn_ = nullptr;
};
