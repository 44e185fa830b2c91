#include "model/SACNSourceName.h"

#include "model/WhiteSpace.h"
#include "platform/Text.h"

#include <algorithm>

namespace SACNSourceName {

std::string clean(const std::optional<std::string>& name) {
    std::string_view t = WhiteSpace::trimmed(name ? std::string_view(*name) : std::string_view{});
    return t.empty() ? std::string(fallback) : std::string(t);
}

std::array<std::uint8_t, capacity> bytes(const std::optional<std::string>& name) {
    std::array<std::uint8_t, capacity> field{};
    // At most capacity - 1 bytes: the field always ends in a zero byte.
    std::string text = platform::text::prefixWithinBytes(clean(name), capacity - 1);
    std::copy_n(text.begin(), std::min(text.size(), capacity - 1), field.begin());
    return field;
}

} // namespace SACNSourceName
