// A camera's product answer of any bytes: the model and the firmware are
// always a text, either the value of one of their keys or the stand-in.
#include "devices/video/CameraIdentity.h"
#include "devices/video/CameraWire.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool cameraIdentityTextOf(const nlohmann::json& product, std::initializer_list<const char*> keys,
                          const std::string& text) {
    for (const char* key : keys) {
        const auto it = product.find(key);
        if (it != product.end() && it->is_string() && it->get_ref<const std::string&>() == text) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto product = nlohmann::json::parse(body, nullptr, false);
    const std::string model = CameraIdentity::model(product);
    const std::string firmware = CameraIdentity::firmware(product);
    check(!model.empty() && !firmware.empty());
    if (product.is_object()) {
        check(model == "Blackmagic device" ||
              cameraIdentityTextOf(product, {"deviceName", "productName", "name", "model"}, model));
        check(firmware == "?" || cameraIdentityTextOf(product, {"softwareVersion", "firmware", "version"}, firmware));
    } else {
        check(model == "Blackmagic device" && firmware == "?");
    }
    // The client's reading of the same answer agrees with the readers.
    const auto read = CameraWire::product(200, body);
    check(read.has_value() == (!product.is_discarded() && product.is_object()));
    if (read) check(read->model == model && read->firmware == firmware);
    return 0;
}
