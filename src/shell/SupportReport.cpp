/*
 * Renders one Snapshot as plain text. Each section writer starts with head() and appends finished
 * lines to a shared vector, so the order of calls in text() is the order on the page, and the
 * newlines go in only at the end. Most values come straight from the snapshot, but DMX frames and
 * levels are asked through its callbacks, which may be unset, and the log and crash sections read
 * from disk during the call. Dates use the wall clock; ages are measured on the monotonic clock
 * against nowMono.
 */
#include "shell/SupportReport.h"

#include "model/CameraParam.h"
#include "model/DMXLevel.h"
#include "model/MACFollowing.h"
#include "shell/SupportReportReaders.h"
#include "ui/mainwindow/MonRow.h"

#include <chrono>

namespace SupportReport {

namespace {

using MonitorText::escapeControls;

std::string reportTime(platform::WallTime t) { return platform::formatLocal(t, "%Y-%m-%d %H:%M:%S"); }

// Whole seconds from an event to the report's time, the fraction dropped. A
// stamp from after `now` (none should be) counts as 0.
std::string reportAge(platform::MonoTime from, platform::MonoTime now) {
    // A stamp still at the distant past also reads "0", not as an enormous age.
    if (from >= now || from == platform::distantPastMono()) return "0";
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - from).count());
}

// The text in a column of `width` characters: filled with blanks, or cut at
// a character's start.
std::string reportColumn(const std::string& text, std::size_t width) {
    // Width is counted in UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a
    // character and is skipped. "é1" is three bytes but two characters, so a width of 4 adds two
    // blanks.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut waits for the start of a character beyond the width, so text of exactly that
        // width is returned whole. It also keeps chars from passing width, so the unsigned
        // subtraction below cannot wrap.
        if (chars == width) return text.substr(0, i);
        ++chars;
    }
    return text + std::string(width - chars, ' ');
}

std::string reportJoined(const std::vector<std::string>& items, const std::string& by, bool escape) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += by;
        out += escape ? escapeControls(items[i]) : items[i];
    }
    return out;
}

// The first rule with the name wins, and null means there is none. The pointer aims into the
// caller's vector, so it holds only while that vector is unchanged.
const IfaceRule* reportRuleOf(const std::vector<IfaceRule>& rules, const std::string& name) {
    for (const auto& r : rules)
        if (r.name == name) return &r;
    return nullptr;
}

std::string reportLabel(const char* word) { return reportColumn(word, labelWidth); }

void reportMachineSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "Parlane support report");
    lines.push_back(reportLabel("written") + reportTime(s.now));
    std::string version = s.version + " (build " + s.build + ")";
    // The mark depends only on "-dev" appearing somewhere in the version text; the build number
    // plays no part.
    if (s.version.find("-dev") != std::string::npos) version += "   <- a local build, not a release";
    lines.push_back(reportLabel("version") + version);
    lines.push_back(reportLabel("program") + s.programPath);
    lines.push_back(reportLabel("running since") + reportTime(s.launchedAtWall) + "  (" +
                    reportAge(s.launchedAtMono, s.nowMono) + " s)");
    lines.push_back(reportLabel("Linux") + s.system);
    lines.push_back(reportLabel("host") + s.host);
    lines.push_back(reportLabel("gate") + (s.enabled ? "ENABLED" : "DISABLED"));
    lines.push_back(reportLabel("document") + (s.document ? s.document->string() : std::string("UNSAVED")));
    lines.push_back(reportLabel("cues") + std::to_string(s.cues));
    // This row exists only while a save failure is set, so its absence means none was recorded in
    // the snapshot.
    if (s.saveFailure) lines.push_back(reportLabel("NOT SAVING") + *s.saveFailure);
}

void reportStripSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "what the strip is saying");
    lines.push_back("missing interfaces  " +
                    (s.missingIfaces.empty() ? std::string("none") : reportJoined(s.missingIfaces, ", ", true)));
    lines.push_back("silenced in settings  " +
                    (s.silenced.empty() ? std::string("none") : reportJoined(s.silenced, " | ", true)));
    lines.push_back("nothing arriving on   " +
                    (s.silentSlots.empty() ? std::string("none") : reportJoined(s.silentSlots, ", ", false)));
}

// An interface with no presence entry and one whose entry holds no stamps read the same. Otherwise
// each protocol heard adds its own age, as in "art 2 s ago, sacn 0 s ago".
std::string reportHeardOn(const Snapshot& s, const std::string& iface) {
    auto p = s.presence.find(iface);
    if (p == s.presence.end()) return "nothing heard";
    std::vector<std::string> items;
    if (p->second.lastArtNet) items.push_back("art " + reportAge(*p->second.lastArtNet, s.nowMono) + " s ago");
    if (p->second.lastSACN) items.push_back("sacn " + reportAge(*p->second.lastSACN, s.nowMono) + " s ago");
    if (p->second.lastSACNAnnounce)
        items.push_back("sacn-announce " + reportAge(*p->second.lastSACNAnnounce, s.nowMono) + " s ago");
    return items.empty() ? "nothing heard" : reportJoined(items, ", ", false);
}

void reportInterfaceSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "interfaces");
    for (const auto& iface : s.ifaces) {
        const IfaceRule* rule = reportRuleOf(s.rules, iface.name);
        std::vector<std::string> rx;
        if (rule && rule->osc) rx.push_back("OSC");
        if (rule && rule->artnet) rx.push_back("ART");
        if (rule && rule->sacn) rx.push_back("SACN");
        // Only a rule that says disabled gives "off". An interface with no rule reads "on" with
        // "rx:-", while a rule with OSC and sACN set gives "rx:OSC+SACN".
        std::string line = rule && rule->enabled == false ? "off " : "on  ";
        line += " " + reportColumn(escapeControls(iface.name), 8);
        line += " " + reportColumn(escapeControls(iface.ip), 16);
        line += " rx:" + (rx.empty() ? std::string("-") : reportJoined(rx, "+", false));
        line += "   " + reportHeardOn(s, iface.name);
        line += "   " + escapeControls(iface.display);
        lines.push_back(std::move(line));
    }
}

void reportAliasSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "DMX aliases and what is arriving");
    for (const auto& alias : s.dmxAliases) {
        auto pinned = s.slotInterfaces.find(alias.name);
        const std::string pin = pinned == s.slotInterfaces.end() ? "(any)" : escapeControls(pinned->second);
        std::vector<std::string> asked;
        for (const auto& iface : s.ifaces) asked.push_back(iface.name);
        // Reception not tied to one interface is asked last, and wins.
        asked.emplace_back();
        std::string arriving = "nothing heard";
        // There is no stop at the first hit: each name with frames overwrites the one before. If
        // eth0 has 10 frames and the untied reception 12, the row says 12 frames on any. Without a
        // frame callback, or with no count above zero, "nothing heard" stays.
        for (const auto& name : asked) {
            if (!s.frame) break;
            auto f = s.frame(alias.net, static_cast<int>(alias.universe), name);
            if (!f || f->frames < 1) continue;
            arriving = std::to_string(f->frames) + " frames, last " + reportAge(f->lastFrame, s.nowMono) +
                       " s ago on " + (name.empty() ? std::string("any") : escapeControls(name));
            if (!f->sourceName.empty()) arriving += " from \u201C" + escapeControls(f->sourceName) + "\u201D";
        }
        lines.push_back(alias.name + "  " + alias.net + " u" + std::to_string(alias.universe) + "  pinned:" + pin +
                        "  " + arriving);
    }
}

void reportCameraSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "cameras");
    for (const auto& cam : s.cameras) {
        std::string line = cam.name + "  " + cam.host + "  mac:" + cam.mac.value_or("-") +
                           "  follow:" + (effFollowMAC(cam) ? "true" : "false") + "  ";
        auto client = s.cameraClients.find(cam.name);
        if (client != s.cameraClients.end())
            line += "state:" + client->second.state + "  " + escapeControls(client->second.detail);
        else line += "state:no client  ";
        lines.push_back(std::move(line));
    }
    // Links follow after all the cameras, not under their own, so each row names its camera. A
    // link whose parameter is not found shows the stored param text in place of a label.
    for (const auto& link : s.cameraLinks) {
        const CameraParam* param = link.parameter();
        std::string line = "  link " + link.camera + " " + (param ? param->label : link.param) + " <- " + link.slot +
                           " ch " + std::to_string(link.channel) + "  on:" + (link.effEnabled() ? "true" : "false") +
                           " manual:" + (s.manualLinks.count(link.id) ? "true" : "false") + "  level:";
        std::optional<int> level = s.level ? s.level(link.slot, link.channel) : std::nullopt;
        // This tests whether a level exists, not its value, so a level of 0 is still printed as a
        // level. Only a missing one, or an unset callback, leads to "none" with the excuse, or "-"
        // when the excuse is empty.
        if (level) {
            line += DMXLevel::text(*level);
        } else {
            const std::string excuse = s.levelExcuse ? s.levelExcuse(link.slot) : std::string();
            line += "none (" + (excuse.empty() ? std::string("-") : excuse) + ")";
        }
        lines.push_back(std::move(line));
    }
}

void reportLogSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "this session's log");
    std::optional<std::vector<std::string>> tail;
    if (s.logFile) tail = SupportReportReaders::logTail(*s.logFile);
    // Reached both when the snapshot names no log file and when the reader returns nothing for it;
    // either way the reason is logOpenError, or "not opened" if that is unset. A tail that is
    // present but has no lines leaves the heading alone.
    if (!tail) {
        lines.push_back("(no session log \u2014 " + s.logOpenError.value_or("not opened") + ")");
        return;
    }
    lines.insert(lines.end(), tail->begin(), tail->end());
}

void reportCrashSection(std::vector<std::string>& lines, const Snapshot& s) {
    head(lines, "crash reports for Parlane");
    const auto names = SupportReportReaders::crashNames(s.crashFolder);
    if (names.empty()) {
        lines.push_back("(none)");
        return;
    }
    for (const auto& name : names) {
        lines.push_back("--- " + escapeControls(name) + " ---");
        auto quoted = SupportReportReaders::fileHead(s.crashFolder / name, SupportReportReaders::crashHeadLines,
                                                     SupportReportReaders::crashHeadBytes, true);
        // The name row is already in, so a report that yields no text still shows that it exists.
        if (quoted) lines.insert(lines.end(), quoted->begin(), quoted->end());
    }
}

}  // namespace

void head(std::vector<std::string>& lines, const std::string& title) {
    lines.emplace_back();
    std::string line = "=== " + title + " ";
    // Fills the rest of the row with equals signs: "=== cameras " is 12 characters, so
    // headingWidth less 12 follow. The test keeps the unsigned subtraction from wrapping on a long
    // title, which reportColumn then cuts to the width.
    if (line.size() < headingWidth) line += std::string(headingWidth - line.size(), '=');
    lines.push_back(reportColumn(line, headingWidth));
}

std::string text(const Snapshot& s) {
    std::vector<std::string> lines;
    reportMachineSection(lines, s);
    reportStripSection(lines, s);
    reportInterfaceSection(lines, s);
    reportAliasSection(lines, s);
    reportCameraSection(lines, s);
    reportLogSection(lines, s);
    reportCrashSection(lines, s);
    // Newlines go only between lines, so this empty last one is what ends the text with a newline.
    lines.emplace_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// The name goes down to the minute only, so two reports written within the same minute get the
// same name.
std::string fileName(platform::WallTime now) {
    return "Parlane support " + platform::formatLocal(now, "%Y-%m-%d %H%M") + ".txt";
}

}  // namespace SupportReport
