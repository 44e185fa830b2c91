#pragma once
// The texts of an Eos cue trigger, which the trigger summary shows. The Eos
// cue codec (parsing and matching console cue events) builds on these in the
// same namespace; it does not define them again.
#include <cstdint>
#include <optional>
#include <string>

namespace EosCue {

// A cue number value: the whole number when it is whole and below 10^9 in
// magnitude (12), else the shortest form with at least one digit after the
// point (12.5, 1000000000.0; 1e+16 and beyond in exponent form).
std::string text(double value);

// "Eos any cue", "Eos any cue in list 2", "Eos cues 2/1.5–5",
// "Eos cues 1.5–5 · any list", "Eos cue 2/5", "Eos cue 5 · any list", then
// " from " and the console name when it is present and not empty. A high
// value without a low one is ignored; a range is shown smaller end first.
std::string summary(std::optional<std::int64_t> list, std::optional<double> lo, std::optional<double> hi,
                    const std::optional<std::string>& device);

} // namespace EosCue
