#pragma once
// What every device definition that can be switched off shares: a name and
// an optional `suspended` flag. A suspended device gets no client and is
// never contacted; a definition that never said counts as running.
//
// Written as a concept so the device tables and the orchestration can handle
// every kind of definition (the seven network devices and the GPIO boxes)
// with one piece of code.
#include <concepts>
#include <optional>
#include <string>

template <class D>
concept Suspendable = requires(D d) {
    requires std::same_as<decltype(d.name), std::string>;
    requires std::same_as<decltype(d.suspended), std::optional<bool>>;
};

template <Suspendable D>
bool isSuspended(const D& def) {
    return def.suspended.value_or(false);
}
