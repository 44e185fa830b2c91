/*
 * Picks a display text out of a parsed JSON value by trying member names in a fixed order, with a
 * fixed fallback so that callers never get an empty string.
 */
#include "devices/video/CameraIdentity.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace CameraIdentity {

namespace {

std::string firstText(const nlohmann::json& product, std::initializer_list<const char*> keys, const char* otherwise) {
    if (!product.is_object()) return otherwise;
    for (const char* key : keys) {
        const auto it = product.find(key);
        // The type check must come first: get_ref throws on a value that is not a string.
        if (it != product.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return it->get<std::string>();
    }
    return otherwise;
}

}  // namespace

std::string model(const nlohmann::json& product) {
    return firstText(product, {"deviceName", "productName", "name", "model"}, "Blackmagic device");
}

std::string firmware(const nlohmann::json& product) {
    return firstText(product, {"softwareVersion", "firmware", "version"}, "?");
}

}  // namespace CameraIdentity
