#pragma once
// The machine's ARP table, as the device side uses it to follow devices
// whose addresses DHCP moves. For now only the one form of a MAC address the
// program keeps in device definitions and compares: six groups of two
// lower-case hexadecimal digits joined by ":" (00:1b:21:0a:03:4c). Stored
// MACs are compared as exact text, so every MAC the program stores passes
// through normalise first.
#include <string>
#include <string_view>

namespace ARPTable {

// The normal form of a MAC address text, or the empty text when it is not
// one. Case is ignored; the groups may be separated by ":" or "-" (runs of
// separators, and ones at either end, separate nothing more); there must be
// exactly six groups of one or two ASCII hexadecimal digits, and a
// one-digit group gains its leading "0". Blanks are not trimmed: a blank is
// not a digit.
std::string normalise(std::string_view text);

}  // namespace ARPTable
