#pragma once
// A GPIO box on Modbus TCP in the Settings tab and the cue editor. It has
// no MAC and no follow column, but a box-type chip and a unit; its
// channels and their debounce times are set in the GPIO window (the
// "Channels…" button, DeviceSections.cpp).
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::gpio> {
    using R = DeviceColumnRole;
    static constexpr DeviceColumnDef columns[] = {
        {"gpio-name", "Name", 190, R::name},      {"gpio-host", "Host (:port)", 170, R::host},
        {"gpio-kind", "Box", 150, R::gpioKind},   {"gpio-unit", "Unit", 62, R::unit},
        {"gpio-susp", "Suspend", 72, R::suspend}, {"gpio-state", "", 230, R::state},
    };
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::gpio,
        .key = "gpio",
        .prefix = "gpio",
        .cellID = "gpiocell",
        .followKey = "",
        .suspendKey = "gpiosusp",
        .category = "GPIO",
        .maker = "",
        .caption =
            "GPIO boxes on Modbus TCP \u2014 inputs fire cues, and cues switch relays. Set the box to "
            "Modbus TCP first",
        .moreCaptions = {},
        .sectionKey = "gpio-boxes",
        .tableName = "gpioTable",
        .columns = columns,
        .headerTip = "GPIO boxes: name, address, box type, unit, suspend, and what each is doing",
        .add = {"+ Add GPIO Box", "addGPIOBox",
                "a GPIO box on Modbus TCP, port 502: its inputs fire cues and cues switch its relays"},
        .removeName = "removeGPIOBox",
        .removeTip = "remove the selected GPIO box (asks first)",
        .namePrefix = "gpio ",
        .askHead = "GPIO box \u201c",
        .askTail =
            "\u201d \u2014 its connection closes, its channel names go with it, and cues naming it will "
            "fault",
        .noun = "GPIO box",
        .endsEditingFirst = true,
        .reportsStillNamed = true,
        .clientGoesAtRemoval = true,
        .tint = DeviceKindTint::none,
        .namesPlace = 5,
        .suspendReloadPlace = 6,
        .definedNoun = "a GPIO box",
        .dialog = {"gpio", "New GPIO box", "host, or host:port (Modbus TCP 502)",
                   "A GPIO box on Modbus TCP. Set the box itself to Modbus TCP first (a Waveshare ships in RTU "
                   "over TCP). Name its channels afterwards in the GPIO view."},
    };
};
