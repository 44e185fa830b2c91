// Pick pop-ups: each item's data is the name stored when it is chosen (a
// QString), or nothing for a placeholder; "＋ New…" carries the new-item
// marker.
#include "ui/editor/CueEditor.h"

#include "ui/editor/TriggerControls.h"

#include <QComboBox>
#include <QVariant>

namespace {

// No value becomes an invalid QVariant, while an empty string still becomes a QString, so the two
// stay distinct when read back.
QVariant dataOf(const std::optional<std::string>& value) {
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

}  // namespace

void CueEditor::appendPick(QComboBox* popup, const std::string& title, const std::optional<std::string>& value) {
    if (popup) popup->addItem(QString::fromStdString(title), dataOf(value));
}

// Takes the marker's position and pushes it down: with a placeholder, one name and the marker at
// index 2, the new item lands at 2 and the marker moves to 3. Without a marker the position stays
// at count(), which appends.
void CueEditor::insertPickBeforeNew(QComboBox* popup, const std::string& title,
                                    const std::optional<std::string>& value) {
    if (!popup) return;
    const QString marker = QString::fromStdString(newPickItem);
    int at = popup->count();
    for (int i = 0; i < popup->count(); ++i) {
        const QVariant data = popup->itemData(i);
        if (data.typeId() == QMetaType::QString && data.toString() == marker) {
            at = i;
            break;
        }
    }
    popup->insertItem(at, QString::fromStdString(title), dataOf(value));
    popup->setCurrentIndex(at);
}

bool CueEditor::selectPick(QComboBox* popup, const std::string& value) {
    if (!popup) return false;
    const QString wanted = QString::fromStdString(value);
    for (int i = 0; i < popup->count(); ++i) {
        const QVariant data = popup->itemData(i);
        // The type is checked first because an invalid QVariant also converts to an empty string,
        // and a placeholder would then match an empty value.
        if (data.typeId() == QMetaType::QString && data.toString() == wanted) {
            popup->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// A marker item's data is a QString like that of a stored name, so it is returned as a value and
// the caller has to tell it apart.
std::optional<std::string> CueEditor::pickValue(const QComboBox* popup) {
    if (!popup || popup->currentIndex() < 0) return std::nullopt;
    const QVariant data = popup->currentData();
    if (data.typeId() != QMetaType::QString) return std::nullopt;
    return data.toString().toStdString();
}
