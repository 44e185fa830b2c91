#include "net/EgressAnswers.h"

#include "net/NetIfaces.h"

#include <sys/socket.h>
#include <unistd.h>

EgressAnswers::EgressAnswers() = default;

EgressAnswers::~EgressAnswers() {
    if (probe_ >= 0) ::close(probe_);
}

std::optional<std::string> EgressAnswers::operator()(const std::string& host) {
    // The watch first: a change after it is made, even during the question
    // below, is heard at the next question.
    if (!watch_) watch_ = std::make_unique<platform::RouteWatch>();
    if (watch_->changed()) answers_.clear();
    else if (auto kept = answers_.find(host); kept != answers_.end()) return kept->second;

    ++asked_;
    if (probe_ < 0) probe_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    auto answer = probe_ >= 0 ? NetIfaces::egressInterface(probe_, host) : NetIfaces::egressInterface(host);
    if (watch_->watching()) {
        if (answers_.size() >= kKept) answers_.clear();
        answers_.emplace(host, answer);
    }
    return answer;
}
