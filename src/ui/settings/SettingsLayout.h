#pragma once
// The rules every settings page is built with: the on/off chip with its
// caption, bordered sub-boxes, rows that end in free space, fields and
// popups in the settings look, and the way a section's plain state is shown
// in its widgets without sending anything.
#include "ui/settings/SettingsControls.h"

#include <string>
#include <vector>

class PlateCheck;
class PlateField;
class QComboBox;
class QLabel;
class QString;
class QWidget;

namespace SettingsLayout {

// A 52-point ON/OFF chip and its caption beside it, spacing 10. The caller
// gives the chip its action.
struct Toggle {
    PlateCheck* chip = nullptr;
    QWidget* row = nullptr;
};
Toggle houseToggle(const std::string& caption, const std::string& tip);

// A bordered box (no fill) of views stacked with spacing 8, 10 inside.
QWidget* settingsSubBox(const std::vector<QWidget*>& views);
// Every view after the first as wide as the first.
void sameWidth(const std::vector<QWidget*>& views);
// One line, cut at the tail.
void singleLine(QLabel* label);
// Views stacked with spacing 12, each as wide as the stack.
QWidget* fullWidthStack(const std::vector<QWidget*>& views);
// host shows view alone, filling it.
void show(QWidget* view, QWidget* host);
// A row of views, centred vertically, ending in free space.
QWidget* settingsRow(const std::vector<QWidget*>& views, int spacing);

// A caption or label of a settings row: body mono at 10.5.
QLabel* settingsLabel(const std::string& text);
// A field in the plate look at its width (times the text scale), with its
// placeholder and tool tip.
PlateField* settingsField(const SettingsField& f);
// A popup in mono 10.5 with its items and tool tip.
QComboBox* settingsPopup(const RowPopup& p);

// A tool tip that shows its text as written: a tip that Qt would take for
// markup (an interface or connection name with tags in it) is escaped and
// kept to its own line breaks.
QString plainTip(const std::string& text);

// The state into the widgets; none of these sends an action.
void showChip(PlateCheck* chip, const SettingsChip& c);
void showField(PlateField* field, const SettingsField& f);
void showPopup(QComboBox* box, const RowPopup& p);

}  // namespace SettingsLayout
