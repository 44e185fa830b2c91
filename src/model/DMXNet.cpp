/*
 * Recognises `sacn` by length and then letter by letter; all other text, empty included, yields
 * `artnet`.
 */
#include "model/DMXNet.h"

#include <cctype>

std::string DMXNet::word(std::string_view net) {
    if (net.size() != sacn.size()) return std::string(artnet);
    for (std::size_t i = 0; i < net.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(net[i])) != sacn[i]) return std::string(artnet);
    return std::string(sacn);
}
