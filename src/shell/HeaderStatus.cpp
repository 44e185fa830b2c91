#include "shell/HeaderStatus.h"

#include <vector>

namespace HeaderStatus {

std::string docName(const std::optional<std::filesystem::path>& docURL) {
    return docURL ? docURL->filename().string() : "unsaved";
}

std::string windowTitle(const std::string& docName) { return "Parlane — " + docName; }

std::string statusLead(const Counts& c) {
    return c.held ? "PAUSED · " + std::to_string(c.heldRows) + " waiting" : std::string();
}

std::string statusLine(const Counts& c) {
    std::vector<std::string> parts;
    // The bottom bar gives the line little room: a held log says so, and
    // how much waits, before anything else, where it is never cut.
    if (c.held) parts.push_back(statusLead(c));
    parts.insert(parts.end(), {
        c.docName,
        "entries: " + std::to_string(c.entries),
        "sources: " + std::to_string(c.sources),
        "messages: " + std::to_string(c.messages),
    });
    if (c.visibleRows != c.keptRows)
        parts.push_back("showing: " + std::to_string(c.visibleRows) + "/" + std::to_string(c.keptRows));
    if (c.hubs > 0) parts.push_back("vh: " + std::to_string(c.hubsConnected) + "/" + std::to_string(c.hubs));
    if (c.decks > 0) parts.push_back("hdk: " + std::to_string(c.decksConnected) + "/" + std::to_string(c.decks));
    std::string line = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) line += " · " + parts[i];
    return line;
}

} // namespace HeaderStatus
