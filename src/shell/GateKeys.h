#pragma once
// The gate's two keys as the main menu gives them (Ctrl+E enables,
// Shift+Ctrl+E disables), read from a key event wherever it goes: a focused
// field, a sheet, a window under one.
#include "shell/MainMenuPlan.h"

#include <optional>

class QKeyEvent;

namespace GateKeys {

// MainMenuPlan's enable or disable for one of the gate's keys; nothing for
// any other key.
std::optional<MainMenuPlan::Command> command(const QKeyEvent* key);

// A modifier pressed alone, as on the way to a gate key.
bool modifierOnly(const QKeyEvent* key);

}  // namespace GateKeys
