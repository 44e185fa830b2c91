/*
 * Reduces the optional group to plain text, with absent read as empty.
 */
#include "model/CueEntry.h"

#include "model/WhiteSpace.h"

std::string_view CueEntry::groupName() const { return group ? WhiteSpace::trimmedBlanks(*group) : std::string_view{}; }
