// A debounce typed into a GPIO input's field, from any bytes: never a crash,
// a set value always within 0–10000 ms, and the value read back from its own
// decimal text (with "ms" after it) the same.
#include "ui/mainwindow/GPIOView.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    const auto edit = GPIOView::debounceTyped(typed);
    using Kind = GPIOView::DebounceEdit::Kind;
    if (edit.kind == Kind::set) {
        if (edit.ms < 0 || edit.ms > 10000) std::abort();
        if (GPIOView::debounceTyped(std::to_string(edit.ms) + " ms") != edit) std::abort();
    } else if (edit.ms != 0) {
        std::abort();
    }
    return 0;
}
