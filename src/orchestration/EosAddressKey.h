#pragma once
// The address an Eos console is reached at, as one text: two definitions
// with one key would open two connections to one console, and every cue it
// reports would fire twice.
#include <string>
#include <string_view>

namespace EosAddressKey {

// The host and port the console's client dials, as HostText reads the
// host text: the host in lower case, a ":", and the port's number (3037
// when the text names none). So "10.0.0.5:03037", "10.0.0.5:3037" and
// "10.0.0.5" are one console, and so are "[::1]:3037" and "::1". Any text
// gives a key.
std::string of(std::string_view host);

}  // namespace EosAddressKey
