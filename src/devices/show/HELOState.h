#pragma once
// The state of a HELO's record and stream engines and the short English the
// operator sees for it.
#include "devices/show/HELOAnswer.h"
#include "devices/show/HELOCommand.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace HELO {

// The device's names for each state id of an engine.
const std::map<std::int64_t, std::string>& recordStateNames();
const std::map<std::int64_t, std::string>& streamStateNames();
const std::map<std::int64_t, std::string>& stateNames(Engine engine);

// A state name in words: "eRRSFailingInIdle" is "failing in idle". A name
// that is not plain letters and digits is shown as it is, cut to 40
// characters.
std::string words(std::string_view name);

// What one engine is doing: value is the device's state id, name its name
// for it (the device's own, else the table's, else empty).
struct EngineState {
    Engine engine = Engine::record;
    std::int64_t value = 0;
    std::string name;

    static EngineState from(Engine engine, const Reply& reply);

    // 2 is recording or streaming, whatever the name says.
    bool isRunning() const { return value == 2; }
    bool isFailing() const;
    bool isFailingInIdle() const;
    std::string words() const;
    bool operator==(const EngineState&) const = default;
};

// "rec recording · stream idle", each engine only when read.
std::string stateText(const std::optional<EngineState>& record, const std::optional<EngineState>& stream);

}  // namespace HELO
