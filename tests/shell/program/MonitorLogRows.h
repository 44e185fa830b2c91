#pragma once
// The Monitor rows of a run as its session log keeps them: a row is written
// as its word padded to six characters, a space, its source, " — " and its
// message. Lines the program logs without a row (plain log lines) are not
// rows and are left out.
#include <optional>
#include <string>
#include <vector>

namespace programtest {

struct MonitorLogRow {
    std::string word;  // "FAULT", "system", "GPIO", ...
    std::string source;
    std::string message;

    bool fault() const { return word == "FAULT"; }
    bool resolved() const { return message.rfind("resolved: ", 0) == 0; }
    // Whether the row is about the device of this name: written under its
    // name, naming it in quotes ("GPIO box 'Box'"), or starting with it
    // ("Box: connected").
    bool about(const std::string& name) const {
        return source == name || message.find("'" + name + "'") != std::string::npos ||
               message.rfind(name + ":", 0) == 0;
    }
    std::string text() const { return word + " " + source + " \u2014 " + message; }
};

// The row a session log line holds (time stamp already cut), if it is one.
inline std::optional<MonitorLogRow> monitorLogRow(const std::string& line) {
    static const std::string dash = " \u2014 ";
    if (line.size() < 8 || line[6] != ' ' || line[0] == ' ') return std::nullopt;
    std::string word = line.substr(0, 6);
    word.erase(word.find_last_not_of(' ') + 1);
    if (word.find(' ') != std::string::npos) return std::nullopt;
    const auto at = line.find(dash, 7);
    if (at == std::string::npos) return std::nullopt;
    return MonitorLogRow{word, line.substr(7, at - 7), line.substr(at + dash.size())};
}

// The rows among lines [from, end).
inline std::vector<MonitorLogRow> monitorLogRows(const std::vector<std::string>& lines, std::size_t from = 0) {
    std::vector<MonitorLogRow> rows;
    for (std::size_t i = from; i < lines.size(); ++i)
        if (auto row = monitorLogRow(lines[i])) rows.push_back(std::move(*row));
    return rows;
}

}  // namespace programtest
