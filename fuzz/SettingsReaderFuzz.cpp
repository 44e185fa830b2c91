// Any bytes given to the show-settings reader are either read or refused
// with an error; nothing crashes or hangs. What is read must write, read
// back equal, write the same bytes again, and give its effective values.
#include "model/JsonCodec.h"
#include "model/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = jsonio::decodeText<Settings>(text);
    if (!r.ok()) {
        if (r.error.message.empty()) std::abort();
        return 0;
    }
    const Settings& s = *r.value;
    auto w = jsonio::encodeText(s);
    if (!w.ok()) std::abort();
    auto back = jsonio::decodeText<Settings>(w.text);
    if (!back.ok() || !(*back.value == s)) std::abort();
    if (jsonio::encodeText(*back.value).text != w.text) std::abort();

    auto device = s.effMSCOutDeviceID();
    if (device && (*device < 0 || *device > 127)) std::abort();
    if (s.effMSCOutFormat() < 0 || s.effMSCOutFormat() > 127) std::abort();
    if (s.effBackupKeep() < 1 || s.effDebounceMs() < 0) std::abort();
    (void)s.effVideohubs();
    return 0;
}
