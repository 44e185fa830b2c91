#pragma once
// The ZeroTier service's answer to GET /network, read for one thing: which
// network each of its virtual interfaces belongs to. Pure: no I/O.
#include <map>
#include <string>
#include <string_view>

namespace ZeroTierReply {

// Interface name ("portDeviceName") -> network name ("name"), from a JSON
// array of network objects. An object without both as strings, or with an
// empty name, is skipped; a later object for the same interface wins. Any
// other body (not JSON, not an array of objects, an error reply) names
// nothing.
std::map<std::string, std::string> networkNames(std::string_view body);

} // namespace ZeroTierReply
