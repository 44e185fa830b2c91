#pragma once
// The DMX network an alias or the remote gate speaks, as one canonical word.
// A show file may hold "sACN", "SACN" or a word of its own: "sacn" in any
// case of its letters is sACN, every other text is Art-Net. The file keeps
// the text it was given; everything that listens, matches or sends uses the
// word.
#include <string>
#include <string_view>

namespace DMXNet {

inline constexpr std::string_view sacn = "sacn";
inline constexpr std::string_view artnet = "artnet";

std::string word(std::string_view net);
inline bool isSACN(std::string_view net) { return word(net) == sacn; }
// "sACN" or "Art-Net", as the operator reads it.
inline std::string_view protocolName(std::string_view net) { return isSACN(net) ? "sACN" : "Art-Net"; }

} // namespace DMXNet
