// Any bytes given to the cue-entry reader are either read or refused with an
// error; nothing crashes or hangs. What is read must write, read back equal,
// and write the same bytes again, and its summaries must be made.
#include "model/CueEntry.h"
#include "model/JsonCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <class T>
void check(std::string_view text) {
    auto r = jsonio::decodeText<T>(text);
    if (!r.ok()) {
        if (r.error.message.empty()) std::abort();
        return;
    }
    auto w = jsonio::encodeText(*r.value);
    if (!w.ok()) std::abort();
    auto back = jsonio::decodeText<T>(w.text);
    if (!back.ok() || !(*back.value == *r.value)) std::abort();
    if (jsonio::encodeText(*back.value).text != w.text) std::abort();
}

void summarise(const CueEntry& e) {
    volatile std::size_t n = e.trigger.summary().size();
    for (const auto& a : e.actions) n = n + a.summary().size() + a.aliasName().has_value() + a.isMSC();
    for (const auto& a : e.exitActions) n = n + a.summary().size();
    (void)e.trigger.retargeted("x");
    (void)n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    check<CueEntry>(text);
    check<std::vector<CueEntry>>(text);
    if (auto r = jsonio::decodeText<CueEntry>(text); r.ok()) summarise(*r.value);
    return 0;
}
