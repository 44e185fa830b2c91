// Device-ID lists as an operator types them, on arbitrary text and ranges (the
// first two bytes are the range): a list read is sorted, unique and inside
// the range; an error names no list; and the list written as text reads
// back the same.
#include "model/MSCAddress.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const MSCAddress::IDRange range{.lo = data[0] % 160, .hi = data[1] % 160};
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto parsed = MSCAddress::parseIDs(text, range);
    if (!parsed.ok()) {
        check(!parsed.ids.has_value());
        check(!parsed.error->message().empty());
        return 0;
    }
    if (!parsed.ids) return 0;
    const auto& ids = *parsed.ids;
    check(std::is_sorted(ids.begin(), ids.end()));
    check(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    for (int id : ids) check(id >= 0 && id <= MSCAddress::maxID);

    const auto back = MSCAddress::parseIDs(MSCAddress::idsText(ids));
    check(back.ok() && back.ids == parsed.ids);
    return 0;
}
