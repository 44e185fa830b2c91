// The show at launch: the last document, or an empty show and the reason.
#include "shell/AppDelegate.h"

#include "model/DocStore.h"

namespace fs = std::filesystem;

void AppDelegate::loadLastDocument() {
    auto url = DocStore::lastURL(defaults());
    if (!url) return;
    const std::string fileName = url->filename().string();

    auto loaded = DocStore::load(*url);
    if (loaded.ok()) {
        ParlaneDocument& d = *loaded.document;
        if (d.adoptMSCNoDefault()) addRow("—", "system", std::string(ParlaneDocument::mscAdoptedNote));
        doc = std::move(d);
        docURL = *url;
        if (auto warning = doc.newerVersionWarning(fileName)) launchLoadError = LoadProblem{*warning, url->string()};
        return;
    }

    // Gone: no file where its folder still is. A folder that is missing too
    // (a disk not mounted yet) or a file that will not read may still come.
    // Only "no such file" counts: a file that cannot even be looked at
    // (no permission on its folder) is not known to be gone.
    std::error_code ec;
    bool missing = fs::status(*url, ec).type() == fs::file_type::not_found;
    bool gone = missing && fs::is_directory(url->parent_path(), ec);
    std::string why = loaded.error.description;
    while (!why.empty() && why.back() == '.') why.pop_back();
    if (gone) {
        launchLoadError = LoadProblem{
            fileName + " is no longer at that location. Starting with an empty document; Parlane will stop looking "
                       "for it.",
            url->string()};
        DocStore::setLastURL(std::nullopt, defaults());
        return;
    }
    launchLoadError = LoadProblem{"Couldn't open " + fileName + ": " + why +
                                      ". Starting with an empty document — the file on disk is untouched.",
                                  url->string()};
    documentRetryURL = *url;
    documentRetryUntil = platform::monoNow() + std::chrono::seconds(300);
}
