#pragma once
// The address an Eos console is reached at, as one text: two definitions
// with one key would open two connections to one console, and every cue it
// reports would fire twice.
#include <string>
#include <string_view>

namespace EosAddressKey {

// The host's text before its first ":" in lower case, a ":", and the port:
// everything after the last ":" (3037 when the host has none). A port that
// is all digits is keyed by its number, so "10.0.0.5:03037", "10.0.0.5:3037"
// and "10.0.0.5" are one console. Any text gives a key.
std::string of(std::string_view host);

}  // namespace EosAddressKey
