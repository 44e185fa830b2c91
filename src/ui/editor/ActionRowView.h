#pragma once
// The widgets of one action row: they show what the row's plain state holds
// and hand the operator's choices back to it. Pop-ups act on activated and
// fields on editingFinished (the DMX value also on every keystroke, for its
// percentage), never on the signals a refill fires.
#include "ui/editor/ActionRowUI.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class PlateButton;
class PlateField;
class PlayButton;

class ActionRowView : public QWidget {
    Q_OBJECT
public:
    explicit ActionRowView(ActionEditorContext ctx, QWidget* parent = nullptr);

    ActionRowUI& ui() { return ui_; }
    const ActionRowUI& ui() const { return ui_; }

    // Shows what the state holds now (after a load or a change made in code).
    void refresh();
    void setTestShown(bool shown);

    QComboBox* kindPopup() const { return popups_[0]; }
    QComboBox* popup(int i) const { return popups_[std::size_t(i) + 1]; }  // 0–3: A–D
    PlateField* field(int i) const { return fields_[std::size_t(i)]; }    // 0–2: f1–f3, 3: delay
    QLabel* pctLabel() const { return pctLabel_; }
    PlateButton* removeButton() const { return removeBtn_; }
    PlayButton* testButton() const { return testBtn_; }

private:
    void takeFromWidgets();
    void changed();

    ActionRowUI ui_;
    std::array<QComboBox*, 5> popups_{};
    std::array<PlateField*, 4> fields_{};
    QLabel* pctLabel_ = nullptr;
    PlateButton* removeBtn_ = nullptr;
    PlayButton* testBtn_ = nullptr;
};
