/*
 * Recognises the gate's keys by comparing a key event with the shortcuts in the main menu's own
 * table, so a shortcut changed there is followed here without an edit.
 */
#include "shell/GateKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace GateKeys {

std::optional<MainMenuPlan::Command> command(const QKeyEvent* key) {
    // The keypad flag is dropped because it would make an otherwise equal combination compare
    // unequal. The other modifiers stay and must match exactly, so Ctrl+E and Shift+Ctrl+E remain
    // distinct.
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const auto& menu : MainMenuPlan::menus())
        for (const auto& item : menu.items) {
            // Other menu commands are skipped, so their shortcuts yield nothing here.
            if (item.command != MainMenuPlan::Command::enable && item.command != MainMenuPlan::Command::disable)
                continue;
            if (QKeySequence(QString::fromStdString(item.key), QKeySequence::PortableText) == pressed)
                return item.command;
        }
    return std::nullopt;
}

// Looks at the key itself, not the modifiers held: Ctrl alone is true, Ctrl+E is false.
bool modifierOnly(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
    }
}

}  // namespace GateKeys
