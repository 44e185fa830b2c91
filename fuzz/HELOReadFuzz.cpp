// A HELO parameter answer of any status and body: a reply names exactly the
// parameter asked for, and every refusal has both of its texts.
#include "devices/show/HELOAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int status = 100 + (data[0] | (data[1] << 8)) % 500;
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto answer = HELO::read(status, body, HELO::recordStateParam);
    if (const auto* reply = std::get_if<HELO::Reply>(&answer)) {
        check(status >= 200 && status <= 299);
        check(reply->name == HELO::recordStateParam);
    } else {
        const auto& no = std::get<HELO::NotHELO>(answer);
        check(!no.why.empty() && !no.row.empty());
    }
    return 0;
}
