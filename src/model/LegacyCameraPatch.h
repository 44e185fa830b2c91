#pragma once
// The older stored form of camera links: a block of consecutive channels for
// one camera, from `start` on, with optional rows naming a parameter and its
// offset (absent rows: the full default layout). The document reader turns
// patches into links once.
//
// JSON (strict): camera, slot and start required, enabled and rows optional;
// a row's param and offset required, its enabled optional.
#include "model/CameraLink.h"
#include "model/JsonFields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LegacyCameraPatch {
    struct Row {
        std::string param;
        std::int64_t offset = 0;  // added to the patch's start
        std::optional<bool> enabled;

        bool effEnabled() const { return enabled.value_or(true); }

        static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
        static constexpr auto jsonFields() {
            using jsonio::field;
            return std::make_tuple(field("param", &Row::param), field("offset", &Row::offset),
                                   field("enabled", &Row::enabled));
        }
        bool operator==(const Row&) const = default;
    };

    std::string camera;
    std::string slot;
    std::int64_t start = 1;  // the channel of offset 0
    std::optional<bool> enabled;
    std::optional<std::vector<Row>> rows;

    bool effEnabled() const { return enabled.value_or(true); }

    // The patch as links, row by row: a new id each, switched off when the
    // patch or the row is; rows whose channel falls outside 1–512 (or whose
    // start + offset overflows) are dropped; an unknown parameter id is
    // copied and gives a link that is not valid.
    std::vector<CameraLink> links() const;

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::strict;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("camera", &LegacyCameraPatch::camera), field("slot", &LegacyCameraPatch::slot),
                               field("start", &LegacyCameraPatch::start),
                               field("enabled", &LegacyCameraPatch::enabled), field("rows", &LegacyCameraPatch::rows));
    }
    bool operator==(const LegacyCameraPatch&) const = default;
};
