// The names a found device brings from the network, of any bytes: cleaned,
// they hold no control character; the name an added device gets is never
// empty, never starts or ends with a blank or a tab, holds no control
// character (so never the U+0000 that the application's own keys begin
// with), and is never one already taken; the rows and menu titles made
// from a cleaned find hold no control character either.
#include "orchestration/FoundDevices.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void foundFuzzCheck(bool ok) {
    if (!ok) std::abort();
}

bool foundFuzzPlain(const std::string& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto kind = DeviceCatalog::allAliasKinds[data[0] % DeviceCatalog::allAliasKinds.size()];
    const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string clean = FoundDevices::clean(name);
    foundFuzzCheck(foundFuzzPlain(clean));
    std::size_t high = 0, highClean = 0;
    for (const char c : name) high += static_cast<unsigned char>(c) >= 0x80;
    for (const char c : clean) highClean += static_cast<unsigned char>(c) >= 0x80;
    foundFuzzCheck(high == highClean);  // no byte of a UTF-8 sequence is lost

    const std::string base = FoundDevices::baseName(kind, name);
    foundFuzzCheck(!base.empty() && foundFuzzPlain(base));
    foundFuzzCheck(base.front() != ' ' && base.front() != '\t' && base.back() != ' ' && base.back() != '\t');
    const std::set<std::string> taken = {base, base + " 2"};
    const std::string unique = FoundDevices::uniqueName(base, [&] { return taken; });
    foundFuzzCheck(unique == base + " 3");

    // The same bytes as every text of a find.
    const auto found =
        FoundDevices::cleaned(CameraDiscovery::Found{name, name, name, (data[0] & 0x80) != 0, name, name, name});
    foundFuzzCheck(foundFuzzPlain(FoundDevices::foundRow(found)));
    foundFuzzCheck(foundFuzzPlain(FoundDevices::discCell(found, "disc-what").text));
    const auto device = FoundDevices::cleaned(FoundDevice{name, name, name, name, {}});
    foundFuzzCheck(foundFuzzPlain(FoundDevices::serviceRow(device)));
    foundFuzzCheck(foundFuzzPlain(FoundDevices::deviceLabel(device)));
    return 0;
}
