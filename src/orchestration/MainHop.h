#pragma once
// One hop from a device client's queue to the main queue, made on the main
// thread when a client's callbacks are made: the client's thread only
// copies it, never asks the application for its lifetime. The body does
// nothing when the application is gone by the time the main queue runs it.
#include "platform/Dispatch.h"

#include <functional>
#include <memory>
#include <utility>

struct MainHop {
    std::weak_ptr<void> alive;
    void operator()(std::function<void()> body) const {
        platform::DispatchQueue::main()->async([alive = alive, body = std::move(body)] {
            if (alive.expired()) return;
            body();
        });
    }
};
