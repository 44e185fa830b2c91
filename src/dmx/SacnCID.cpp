#include "dmx/SacnCID.h"

#include "platform/UserDefaults.h"

#include <cerrno>
#include <random>

#include <sys/random.h>

namespace SacnCID {

std::optional<CID> read(const nlohmann::json& stored) {
    if (!stored.is_array() || stored.size() != 16) return std::nullopt;
    CID cid{};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& v = stored[i];
        // Stored by hand, a number may be negative or beyond 64 bits signed;
        // both read as integers and keep their low byte.
        if (v.is_number_unsigned()) cid[i] = static_cast<std::uint8_t>(v.get<std::uint64_t>() & 0xFF);
        else if (v.is_number_integer()) cid[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v.get<std::int64_t>()) & 0xFF);
        else return std::nullopt;
    }
    return cid;
}

CID make() {
    CID cid{};
    std::size_t got = 0;
    while (got < cid.size()) {
        const ssize_t n = ::getrandom(cid.data() + got, cid.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // A kernel without getrandom: the library's own source.
            std::random_device rd;
            for (; got < cid.size(); ++got) cid[got] = static_cast<std::uint8_t>(rd());
        }
    }
    return cid;
}

CID settle(platform::UserDefaults& defaults) {
    if (const auto stored = defaults.value(key))
        if (const auto cid = read(*stored)) return *cid;
    const CID cid = make();
    nlohmann::json list = nlohmann::json::array();
    for (std::uint8_t b : cid) list.push_back(static_cast<int>(b));
    defaults.setValue(key, list);
    return cid;
}

} // namespace SacnCID
