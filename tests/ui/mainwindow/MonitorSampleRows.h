#pragma once
// Traffic of every kind the Monitor shows, for the grabs of its tab: rows of
// each protocol, some with the cue they triggered.
#include <iterator>

namespace monitortest {

struct SampleRow {
    const char* source;
    const char* proto;
    const char* message;
    const char* triggered;
};

inline constexpr SampleRow sampleRows[] = {
    {"desk", "MSC", "GO cue 12 list 1", "▶ House to half"},
    {"qlab", "OSC", "/cue/7/go 3", ""},
    {"Stage", "SEND", "/eos/cue/1/5/fire → console", ""},
    {"—", "system", "DMX input on lo: sACN universe 1", ""},
    {"Hub", "VH", "out 3 ← in 7 (external)", "▶ Cam 3 wide"},
    {"desk", "FAULT", "not sent — 127.0.0.9 is reached through wg0, which is switched off", ""},
    {"keys", "MIDI", "note on 60 vel 100 ch 1", "▷ held: show DISABLED"},
    {"rule", "RULE", "dropped repeat of 'House to half' (40 ms)", ""},
};

// Adds `count` rows to the application's Monitor, the kinds in turn.
template <class App>
void addSampleRows(App& app, int count) {
    for (int i = 0; i < count; ++i) {
        const auto& k = sampleRows[std::size_t(i) % std::size(sampleRows)];
        app.addRow(k.source, k.proto, k.message, k.triggered);
    }
}

}  // namespace monitortest
