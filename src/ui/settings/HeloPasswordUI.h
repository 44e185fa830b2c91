#pragma once
// The HELO password dialog and its monitor rows as the Settings tab decides
// them without widgets. A HELO with User Authentication on needs a password
// to sign in; it lives in the process's password store under the HELO's
// alias, never in the show file. Every text says where the store in force
// keeps passwords (it tells), so none promises a place that does not hold
// them. No text here ever carries the password itself.
#include <optional>
#include <string>
#include <vector>

namespace HeloPasswordUI {

// Where the store in force keeps passwords: `keptWhere` as it says it after
// "kept" ("in this computer's keyring"), and whether they are still there
// after Parlane quits (`lasts`). Only a lasting store's password is called
// saved; one in memory is kept, and the texts say until when.
struct Place {
    std::string keptWhere;
    bool lasts = true;
};

// The dialog's informative text: what the password is for, where it is
// kept and whether one is there now.
std::string heloPasswordWords(bool has, const Place& place);

inline constexpr const char* saveTitle = "Save";
inline constexpr const char* cancelTitle = "Cancel";
inline constexpr const char* forgetTitle = "Forget It";

struct Dialog {
    std::string title, message, informative, placeholder;
    // In the dialog's order: the first is the default.
    std::vector<std::string> buttons;
};
// The dialog for a HELO, with or without a password kept.
Dialog dialog(const std::string& alias, bool has, const Place& place);

struct Row {
    std::string source, proto, message;
    bool operator==(const Row&) const = default;
};
// "Password…" with no HELO selected, or a selection the list no longer has.
Row noSelectionRow();
// What a save (`saving`) or a forget did: `failure` is the store's own
// sentence when it refused, shown as it is.
Row outcomeRow(const std::string& alias, bool saving, const std::optional<std::string>& failure, const Place& place);

}  // namespace HeloPasswordUI
