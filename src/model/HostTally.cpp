/*
 * Folds many hosts into one line of text: add puts each new host in the named list, then the
 * counted set, then a single flag, and take writes them out and starts afresh.
 */
#include "model/HostTally.h"

#include <algorithm>

void HostTally::add(const std::string& host) {
    if (std::find(named_.begin(), named_.end(), host) != named_.end()) return;
    if (named_.size() < namedAtMost) {
        named_.push_back(host);
        return;
    }
    if (others_.contains(host)) return;
    // Past the limit only the flag changes, so memory stays bounded.
    if (others_.size() < countedAtMost) others_.insert(host);
    else beyond_ = true;
}

std::string HostTally::take() {
    std::string text;
    for (const auto& host : named_) text += (text.empty() ? "" : ", ") + host;
    if (beyond_) {
        text += " and more than " + std::to_string(others_.size()) + " more hosts";
    } else if (!others_.empty()) {
        text += " and " + std::to_string(others_.size()) + (others_.size() == 1 ? " more host" : " more hosts");
    }
    named_.clear();
    others_.clear();
    beyond_ = false;
    return text;
}
