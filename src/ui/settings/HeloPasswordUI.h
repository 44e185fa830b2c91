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

// The dialog's informative text: what the password is for, where it is
// kept (`keptWhere` as the store says it after "kept"; empty when the store
// keeps none) and whether one is saved now.
std::string heloPasswordWords(bool has, const std::string& keptWhere);

inline constexpr const char* saveTitle = "Save";
inline constexpr const char* cancelTitle = "Cancel";
inline constexpr const char* forgetTitle = "Forget It";

struct Dialog {
    std::string title, message, informative, placeholder;
    // In the dialog's order: the first is the default.
    std::vector<std::string> buttons;
};
// The dialog for a HELO, with or without a password saved.
Dialog dialog(const std::string& alias, bool has, const std::string& keptWhere);

struct Row {
    std::string source, proto, message;
    bool operator==(const Row&) const = default;
};
// "Password…" with no HELO selected, or a selection the list no longer has.
Row noSelectionRow();
// What a save (`saving`) or a forget did: `failure` is the store's own
// sentence when it refused, shown as it is.
Row outcomeRow(const std::string& alias, bool saving, const std::optional<std::string>& failure,
               const std::string& keptWhere);

}  // namespace HeloPasswordUI
