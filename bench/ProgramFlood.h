#pragma once
// The flood harnesses' run of the built program: a network namespace of the
// harness's own (only its loopback, up), the program started in a home of
// its own with its hold trace asked for, and what is read of it from
// outside: its resident memory, the longest hold its trace wrote, and the
// lines of its session log.
#include <sys/types.h>

#include <filesystem>
#include <ios>
#include <string>

namespace programflood {

// Says why and ends the harness with status 1.
[[noreturn]] void fail(const std::string& harness, const std::string& why);

// The program built beside the harness (build/<preset>/src/parlane); ends
// the harness when it is not built.
std::filesystem::path builtProgram(const std::string& harness);

// Moves the harness into a network namespace of its own with lo up; needs root.
void ownNetwork(const std::string& harness);

// The home's folders, as the program finds them.
void makeHome(const std::filesystem::path& home);

// Starts `program` with `home` as its home and its XDG folders under it,
// offscreen, writing every hold of `holdTraceMs` or more to home/output.txt
// with the rest of its stdout and stderr.
pid_t launch(const std::string& harness, const std::filesystem::path& program, const std::filesystem::path& home,
             int holdTraceMs);

// The process's resident memory, in MB.
double rssMB(pid_t pid);

// The longest hold the program's trace wrote to home/output.txt from byte
// `from` on (0 when none reached the trace's threshold); `from` moves to
// the end of what was read.
double longestTracedHold(const std::filesystem::path& home, std::streamoff& from);

// Whether some line of the session log holds `part`.
bool logHas(const std::filesystem::path& home, const std::string& part);

}  // namespace programflood
