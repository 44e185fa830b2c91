#pragma once
// What the header states, apart from its widgets: the gate button's word,
// the status line at the left of the bottom bar and the window title.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace HeaderStatus {

// The least width of the status line, which yields to the window down to it.
inline constexpr int statusFloor = 100;

inline const char* gateTitle(bool enabled) { return enabled ? "ENABLED" : "DISABLED"; }

// The show's file name with its extension, or "unsaved" without a file.
std::string docName(const std::optional<std::filesystem::path>& docURL);
// "Parlane — " and the document name.
std::string windowTitle(const std::string& docName);

struct Counts {
    std::string docName;
    std::size_t entries = 0;
    std::size_t sources = 0;  // connected MIDI sources
    long long messages = 0;   // rows since launch or the last clear
    std::size_t keptRows = 0;
    std::size_t visibleRows = 0;
    bool held = false;
    int heldRows = 0;
    std::size_t hubs = 0;  // Videohub clients
    std::size_t hubsConnected = 0;
    std::size_t decks = 0;  // HyperDeck clients
    std::size_t decksConnected = 0;
};
// The parts joined with " · ": the hold and what waits first when the log
// is held; the document, entries, sources and messages always; what the
// filter shows, and the Videohubs and HyperDecks only when they apply.
std::string statusLine(const Counts& c);
// What of the line must never be cut: the hold and what waits while the log
// is held, else nothing.
std::string statusLead(const Counts& c);

} // namespace HeaderStatus
