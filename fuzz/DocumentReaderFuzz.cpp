// Any bytes given to the show-document reader are either read or refused
// with an error; nothing crashes or hangs. What is read must save, read back
// equal, and save the same bytes again; the MSC migration and the alias
// walks must run on it, and a second MSC migration must find nothing to do.
#include "model/DocStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto loaded = DocStore::decode(bytes);
    if (!loaded.ok()) {
        if (loaded.error.kind != DocStore::Error::Kind::decode || loaded.error.description.empty()) std::abort();
        return 0;
    }
    ParlaneDocument doc = std::move(*loaded.document);
    if (doc.settings.cameraPatches) std::abort();  // the reader always clears them
    if (doc.settings.gpioBoxes)
        for (const auto& box : *doc.settings.gpioBoxes)
            if (box.onMonitor) std::abort();

    // Entries without an id get a fresh one at each read: compare what was
    // saved, which holds the ids this read gave them.
    auto saved = DocStore::encode(doc);
    if (saved.error) std::abort();
    auto back = DocStore::decode(saved.text);
    if (!back.ok() || !(*back.document == doc)) std::abort();
    if (DocStore::encode(*back.document).text != saved.text) std::abort();

    bool adopted = doc.adoptMSCNoDefault();
    if (adopted && doc.settings.mscOutDeviceID != std::optional<std::int64_t>(127)) std::abort();
    if (!doc.settings.mscNoDefault || doc.adoptMSCNoDefault()) std::abort();

    (void)doc.newerVersionWarning("show.parlane");
    auto dangling = doc.danglingAliasNames({});
    for (const auto& [name, count] : dangling)
        if (name.empty() || count < 1) std::abort();
    if (!dangling.empty()) {
        // A name with one more character is never the same name.
        const std::string from = dangling.begin()->first;
        if (doc.renameAlias(from, from + "~") < 1) std::abort();
    }
    if (doc.recall) {
        auto rows = doc.recall->effRows(), cols = doc.recall->effCols();
        if (rows < 1 || rows > 12 || cols < 1 || cols > 16) std::abort();
    }
    return 0;
}
