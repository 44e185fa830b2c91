#pragma once
// Writing the show's file off the main thread. An edit hands a copy of the
// document and the file it goes to; a serial queue encodes and writes it
// atomically, and the outcome waits here until the main thread takes it.
//
//   ShowSaves saves(queue, [] { /* post a turn that takes the results */ });
//   saves.save(doc, file);            // returns before anything is written
//   saves.waitUntilWritten();         // quit, File → Save, Open, New, Save As
//   for (auto& r : saves.takeResults()) report(r);
//
// The newest copy of a file wins: while a save of a file still waits for
// the queue, a newer one takes its place, so only the newest is written.
// The queue runs one write at a time in the order the files were first
// handed, so one file is never written twice at once and an older copy is
// never written after a newer one.
#include "model/DocStore.h"
#include "platform/Dispatch.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ShowSaves {
public:
    struct Result {
        std::filesystem::path file;
        std::optional<DocStore::Error> error;  // nothing: the file holds the copy
    };
    using Writer = std::function<std::optional<DocStore::Error>(const ParlaneDocument&, const std::filesystem::path&)>;

    // written runs on the queue after each write, with its result ready to
    // be taken; write is the document store's unless a test gives another.
    ShowSaves(platform::QueuePtr queue, std::function<void()> written, Writer write = DocStore::save);
    ShowSaves(const ShowSaves&) = delete;
    ShowSaves& operator=(const ShowSaves&) = delete;

    void save(ParlaneDocument copy, std::filesystem::path file);
    // Blocks until every copy handed so far is written (or has failed).
    void waitUntilWritten();
    // The results of the writes done so far, oldest first.
    std::vector<Result> takeResults();

private:
    struct Shared;
    platform::QueuePtr queue_;
    std::shared_ptr<Shared> shared_;
};
