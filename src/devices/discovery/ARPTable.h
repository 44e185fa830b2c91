#pragma once
// The machine's ARP table, as the device side uses it to follow devices
// whose addresses DHCP moves: which IPv4 address each MAC address answers at
// now. Also the one form of a MAC address the program keeps in device
// definitions and compares: six groups of two lower-case hexadecimal digits
// joined by ":" (00:1b:21:0a:03:4c). Stored MACs are compared as exact text,
// so every MAC the program stores passes through normalise first.
#include "platform/Dispatch.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ARPTable {

// IPv4 address text → MAC in normal form.
using Table = std::map<std::string, std::string>;

// The kernel's table of the reading thread's own network namespace is
// /proc/self/task/<tid>/net/arp; this one is the main thread's.
inline constexpr const char* systemPath = "/proc/net/arp";
inline constexpr std::chrono::milliseconds defaultTimeout{4000};

// Reads the table at `path` off the calling thread and calls `callback`
// exactly once, on `queue`, with what it holds: complete entries only (a
// neighbour that never answered has no MAC to follow), MACs in normal form.
// One deadline, `timeout` from the call, covers the whole reading: a file
// that is slow to give its text (a pipe, say) is cut off there and what came
// by then is used. A path that cannot be read gives an empty table.
void read(std::string path, std::chrono::milliseconds timeout, platform::QueuePtr queue,
          std::function<void(Table)> callback);
// The system's table with the default deadline, delivered on the main queue.
void read(std::function<void(Table)> callback);

// The table as the kernel lists it (/proc/net/arp: a heading line, then
// "<address> <hw type> <flags> <MAC> <mask> <device>" per entry): entries
// whose flags carry the complete bit (0x2) and whose MAC normalises.
Table parseKernel(std::string_view text);

// The table as the ARP tool prints it with "-an", one entry a line:
// "? (192.168.1.20) at 0:1b:21:a:3:4c on en0 ifscope [ethernet]" or, on
// Linux, "? (10.0.0.7) at 00:1b:21:0a:03:4c [ether] PERM on eth0". A line
// without a parenthesised dotted address of four numbers 0-255, without
// " at " after it, or whose hardware address does not normalise (the tool's
// "<incomplete>" or "(incomplete)") is skipped; a later line for the same
// address text wins.
Table parse(std::string_view text);

// The normal form of a MAC address text, or the empty text when it is not
// one. Case is ignored; the groups may be separated by ":" or "-" (runs of
// separators, and ones at either end, separate nothing more); there must be
// exactly six groups of one or two ASCII hexadecimal digits, and a
// one-digit group gains its leading "0". Blanks are not trimmed: a blank is
// not a digit.
std::string normalise(std::string_view text);

}  // namespace ARPTable
