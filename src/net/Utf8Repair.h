#pragma once
// Text that arrives on the wire (OSC strings, MSC cue lists) is taken as
// UTF-8 and never refused for bad bytes: each ill-formed sequence is shown
// as U+FFFD instead, one replacement per maximal ill-formed subpart (the
// common practice of UTF-8 decoders, so "\xE2\x82" followed by "A" reads
// as one U+FFFD and the "A").
#include <string>
#include <string_view>

namespace utf8 {

// The text itself when it is well-formed UTF-8, otherwise its repaired copy.
std::string repaired(std::string_view bytes);

} // namespace utf8
