#pragma once
// A desktop opener of the test's own: for as long as this object lives, the
// only xdg-open the program finds is one that writes each call's argument
// count and first argument to a file ("1:file:///…") and ends with the
// status given (and, when given, a line on its error output). Nothing is
// opened on this machine's desktop. The program is told where to look, and
// PATH is left alone: the program's threads read the environment meanwhile.
#include "platform/Opener.h"
#include "support/TestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace helptest {

class FakeOpener {
public:
    // status < 0: no xdg-open at all (the program looks in an empty folder only).
    explicit FakeOpener(int status = 0, const std::string& errorLine = {}) {
        if (status >= 0) {
            const auto script = dir_.path() / "xdg-open";
            std::ofstream out(script);
            out << "#!/bin/sh\n"
                << "printf '%s\\n' \"$#:$1\" >> '" << calls().string() << "'\n";
            if (!errorLine.empty()) out << "echo '" << errorLine << "' >&2\n";
            out << "exit " << status << "\n";
            out.close();
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        platform::setOpenerSearchFolders(QStringList{QString::fromStdString(dir_.path().string())});
    }
    ~FakeOpener() { platform::setOpenerSearchFolders(std::nullopt); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    std::filesystem::path calls() const { return dir_.path() / "opened"; }
    // Every call so far, "<argument count>:<first argument>".
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        std::ifstream in(calls());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Waits until `count` calls were made; their lines.
    std::vector<std::string> waitForCalls(std::size_t count) const {
        testsupport::waitUntil([&] { return opened().size() >= count; }, std::chrono::seconds(10));
        return opened();
    }
    // The line a call with this one address writes.
    static std::string call(const QUrl& url) { return "1:" + url.toString(QUrl::FullyEncoded).toStdString(); }
    static std::string call(const std::filesystem::path& file) {
        return call(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    }

private:
    testsupport::TempDir dir_;
};

}  // namespace helptest
