#pragma once
// The quick reference's words: the program's working rules in short
// paragraphs under headings, ending with references to the publishers of the
// standards and the device makers' documentation. Constant data of the
// program, in the order the help window shows it; the window styles each
// kind (HelpWindow).
#include <string>
#include <vector>

namespace HelpContent {

enum class Kind { heading, body, reference };

struct Item {
    Kind kind;
    std::string text;     // a heading's title as written, a paragraph, a reference's title
    std::string address;  // a reference's web address; empty for the others
};

// Fourteen headings, their paragraphs and the five references, in order.
const std::vector<Item>& items();

// A heading's title as the window shows it: in capitals.
std::string shownTitle(const std::string& title);

}  // namespace HelpContent
