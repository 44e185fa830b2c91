// Writing the show to its file, until saving after every edit is built.
#include "shell/AppDelegate.h"

#include "model/DocStore.h"

void AppDelegate::persist() {
    if (!docURL) return;
    if (auto failed = DocStore::save(doc, *docURL)) {
        saveFailure = failed->description;
        saveFailureFile = docURL->filename().string();
    } else {
        saveFailure.reset();
        saveFailureFile.reset();
    }
}
