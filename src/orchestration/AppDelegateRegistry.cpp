// The device-client registry: the maps are filled by the reconcile steps of
// the device orchestration; this is what reading them needs.
#include "devices/video/VideohubClient.h"
#include "shell/AppDelegate.h"

std::shared_ptr<VideohubClient> AppDelegate::primaryHub() const {
    const auto defined = doc.settings.effVideohubs();
    if (!defined.empty()) {
        auto it = videohubs.find(defined.front().name);
        return it != videohubs.end() ? it->second : nullptr;
    }
    return videohubs.empty() ? nullptr : videohubs.begin()->second;
}
