/*
 * Reads one coil by running mbpoll through the shell and picking the value out of the printed
 * text, which alone decides the result: the exit status is not looked at.
 */
#include "support/Mbpoll.h"

#include <cstdio>
#include <string>

namespace testsupport {

std::optional<int> mbpollCoil(int port, int relay) { return mbpollCoil("127.0.0.1", port, relay); }

std::optional<int> mbpollCoil(const std::string& host, int port, int relay) {
    const std::string cmd = "timeout 5 mbpoll -m tcp -p " + std::to_string(port) + " -a 1 -t 0 -r " +
                            std::to_string(relay) + " -c 1 -1 " + host + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    ::pclose(pipe);
    // It prints "[3]: \t1" for coil 3 on.
    const std::string key = "[" + std::to_string(relay) + "]:";
    // The brackets are part of the key, so relay 1 looks for "[1]:" and does not match "[11]:".
    const auto at = out.find(key);
    if (at == std::string::npos) return std::nullopt;
    const auto digit = out.find_first_not_of(" \t", at + key.size());
    if (digit == std::string::npos || (out[digit] != '0' && out[digit] != '1')) return std::nullopt;
    return out[digit] - '0';
}

} // namespace testsupport
