#pragma once
// The support report: one plain-text file the operator sends to whoever
// supports the installation, a snapshot of the running program at one
// moment. The application object fills a Snapshot on the main thread (the
// receiver's presence, frames and the camera clients' states through their
// own locked copies); the text is made here from the snapshot alone, so a
// test can give its own.
//
// Outside text (interface names, sACN source names, camera details, crash
// file names) is shown with its control characters escaped: a line feed in
// it cannot forge a line of the report.
#include "dmx/DMXReceiver.h"
#include "model/CameraLink.h"
#include "model/DMXAlias.h"
#include "model/DeviceDef.h"
#include "model/IfaceRule.h"
#include "model/Uuid.h"
#include "net/NetInterface.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace SupportReport {

inline constexpr std::size_t headingWidth = 72;
inline constexpr std::size_t labelWidth = 18;

struct Snapshot {
    platform::WallTime now;      // "written"
    platform::MonoTime nowMono;  // what every age is counted to

    // ---- This program and this machine
    std::string version = "?";  // the short version, "?" when the build did not say
    std::string build = "?";
    std::string programPath;
    std::string system;  // the distribution as it names itself, and the kernel
    std::string host;
    platform::WallTime launchedAtWall;
    platform::MonoTime launchedAtMono;

    // ---- The gate and the show
    bool enabled = false;
    std::optional<std::filesystem::path> document;  // none for an unsaved show
    std::size_t cues = 0;
    std::optional<std::string> saveFailure;  // set only while saving fails

    // ---- What the banner strip says
    std::vector<std::string> missingIfaces;
    std::vector<std::string> silenced;
    std::vector<std::string> silentSlots;

    // ---- Interfaces and DMX
    std::vector<NetInterface> ifaces;
    std::vector<IfaceRule> rules;  // the machine's effective rules
    std::map<std::string, DMXReceiver::Presence> presence;
    std::vector<DMXAlias> dmxAliases;
    std::map<std::string, std::string> slotInterfaces;
    // A copy of one received frame: net, universe, interface name ("" for
    // reception not tied to one).
    std::function<std::optional<DMXReceiver::Frame>(const std::string&, int, const std::string&)> frame;

    // ---- Cameras
    struct CameraState {
        std::string state;  // the state's raw value
        std::string detail;
    };
    std::vector<CameraDef> cameras;
    std::vector<CameraLink> cameraLinks;
    std::map<std::string, CameraState> cameraClients;  // by device name
    std::set<Uuid> manualLinks;
    // The level now received on one channel of an alias, and why there is
    // none (empty: no reason given).
    std::function<std::optional<int>(const std::string&, std::int64_t)> level;
    std::function<std::string(const std::string&)> levelExcuse;

    // ---- Files quoted
    std::optional<std::filesystem::path> logFile;
    std::optional<std::string> logOpenError;
    std::filesystem::path crashFolder;
};

// Appends an empty line and the heading of one section: "=== ", the title
// and a blank, filled with "=" to exactly 72 characters (cut there when
// longer).
void head(std::vector<std::string>& lines, const std::string& title);

// The whole report: its lines joined with line feeds, ending in one.
std::string text(const Snapshot& s);

// "Parlane support 2026-12-15 1531.txt" for that time, in this machine's
// time zone.
std::string fileName(platform::WallTime now);

}  // namespace SupportReport
