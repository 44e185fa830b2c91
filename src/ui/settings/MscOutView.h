#pragma once
// The MSC out section's widgets: [device id, field, command format, field,
// Apply] over the MIDI-out line. They show what MscOutUI holds; Apply sends
// the same onChange as the fields' ends of editing.
#include "ui/settings/MscOutUI.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class PlateButton;
class PlateField;

class MscOutView : public QWidget {
public:
    explicit MscOutView(QWidget* parent = nullptr);

    void fill(const Settings& s);  // sends nothing
    // The FAULT text of a refused device ID (the field shows the kept ID).
    std::optional<std::string> read(Settings& s);
    std::function<void()> onChange;

    MscOutUI& ui() { return ui_; }
    PlateField* mscDevField() const { return device_; }
    PlateField* mscFmtField() const { return format_; }
    PlateButton* applyButton() const { return apply_; }

private:
    void takeFromWidgets();
    void refresh();

    MscOutUI ui_;
    PlateField *device_ = nullptr, *format_ = nullptr;
    PlateButton* apply_ = nullptr;
};
