#pragma once
// The widgets of one remote row: they show what RemoteRowUI holds and hand
// the operator's choices back to it. Pop-ups act on activated and fields on
// editingFinished, never on the signals a refill fires.
#include "ui/settings/RemoteRowUI.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class PlateField;

class RemoteRowView : public QWidget {
    Q_OBJECT
public:
    // Binds a row the page's state owns. captionWidth: the same for both
    // rows, so their pop-ups line up.
    RemoteRowView(RemoteRowUI& row, int captionWidth, QWidget* parent = nullptr);

    RemoteRowUI& ui() { return ui_; }
    // Shows what the state holds now.
    void refresh();
    // Copies the widgets' selections and texts into the state.
    void takeFromWidgets();

    // The operator changed a control; the owner reads the row with trigger().
    std::function<void()> onChange;

    QComboBox* kindPopup() const { return kindPopup_; }
    QComboBox* cmdPopup() const { return cmdPopup_; }
    QComboBox* chPopup() const { return chPopup_; }
    PlateField* numField() const { return numField_; }
    PlateField* valField() const { return valField_; }
    PlateField* cueField() const { return cueField_; }
    PlateField* listField() const { return listField_; }
    QLabel* cueCap() const { return cueCap_; }
    QLabel* listCap() const { return listCap_; }

private:
    void changed();

    RemoteRowUI& ui_;
    QComboBox *kindPopup_ = nullptr, *cmdPopup_ = nullptr, *chPopup_ = nullptr;
    PlateField *numField_ = nullptr, *valField_ = nullptr, *cueField_ = nullptr, *listField_ = nullptr;
    QLabel *cueCap_ = nullptr, *listCap_ = nullptr;
};
