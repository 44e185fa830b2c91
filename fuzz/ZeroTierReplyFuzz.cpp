// The ZeroTier service's reply on arbitrary bytes: whatever it names, every
// name is text the list can show, and the names written back as a reply
// read back the same.
#include "net/ZeroTierReply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto names = ZeroTierReply::networkNames(body);
    if (names.empty()) return 0;

    check(body.find('[') != std::string_view::npos);
    nlohmann::json again = nlohmann::json::array();
    for (const auto& [device, name] : names) {
        check(!name.empty());
        again.push_back({{"portDeviceName", device}, {"name", name}});
    }
    check(ZeroTierReply::networkNames(again.dump()) == names);
    return 0;
}
