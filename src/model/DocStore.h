#pragma once
// Reading and writing the show document's file, and the path of the last
// document, kept in the user defaults.
//
//   auto loaded = DocStore::load(path);
//   if (!loaded.ok()) show(loaded.error.description);   // the file is untouched
//   if (auto failed = DocStore::save(doc, path)) show(failed->description);
//
// load reads the whole file and decodes it with the document reader (which
// runs the reading migrations); nothing of a file that fails is used. save
// encodes the document (pretty-printed, sorted keys) and replaces the file
// in one step through a temporary file in the same folder, so the target
// is either the old file or the new one, never half-written; on any failure,
// a document that cannot be encoded (NaN or infinity) included, the old
// file stays as it was. Neither ever writes the file it failed to load.
//
// load, save and encode touch nothing but their arguments: the show's saves
// run them on a background queue, with a copy of the document.
#include "model/ParlaneDocument.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class UserDefaults;
}

namespace DocStore {

// The user-defaults key of the last document's path.
inline constexpr std::string_view lastPathKey = "Parlane.lastDocumentPath";

struct Error {
    enum class Kind {
        read,    // the file could not be read (missing, unreadable, a folder)
        decode,  // not JSON, or not a document this program can read
        encode,  // the document cannot be written (a number JSON cannot hold)
        write,   // the new file could not be written or could not replace the old
    };
    Kind kind = Kind::read;
    int code = 0;  // the system's error number of a read error, else 0
    // For the operator: why. A read error says only why (the caller names
    // the file); a write error names the path it could not write.
    std::string description;

    // The file, or a folder on its path, is not there.
    bool missing() const;
    bool operator==(const Error&) const = default;
};

struct Loaded {
    std::optional<ParlaneDocument> document;
    Error error;  // meaningful only when there is no document
    bool ok() const { return document.has_value(); }
};

Loaded load(const std::filesystem::path& from);

// Nothing on success, else why the file keeps its old content.
std::optional<Error> save(const ParlaneDocument& document, const std::filesystem::path& to);

// The bytes save writes for a document, or the encode error.
struct Encoded {
    std::string text;
    std::optional<Error> error;
};
Encoded encode(const ParlaneDocument& document);

// The document reader over bytes already in memory.
Loaded decode(std::string_view bytes);

// The last document's path: nothing when none is stored (or what is stored
// is not a path). Setting nothing removes the key; setting a path stores it
// as an absolute file-system path. The store is the user's standard defaults
// unless another is given.
std::optional<std::filesystem::path> lastURL();
std::optional<std::filesystem::path> lastURL(const platform::UserDefaults& store);
// The store writes it off the calling thread; a write that fails leaves
// the path remembered for this run.
void setLastURL(const std::optional<std::filesystem::path>& path);
void setLastURL(const std::optional<std::filesystem::path>& path, platform::UserDefaults& store);

} // namespace DocStore
