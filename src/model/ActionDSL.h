#pragma once
// A plain-text form of action lists, one line per action, and the tokenizer
// that reads the operator's OSC argument field.
//
// text() is what the cue editor shows as the read-only compiled preview;
// nothing reads it back into actions:
//
//   msc 12 3 -> Desk
//   osc Lights /go "1 2" 3
//   dmx house 5 128   · 50%
//   wait 250
//
// tokenizeQuoted() splits one line into words at blanks; double quotes
// group words and mark a word as quoted (the editor turns a quoted word
// into a string argument and tries the others as numbers first). It reads
// back what OSCArg::display writes: inside quotes, \" stands for a double
// quote and \\ for a backslash; any other backslash, and every backslash
// outside quotes, is an ordinary character. Only the blank (not tabs or
// other white space), the double quote and that escape are special. The
// line is read a byte at a time, so a combining mark after a quote or a
// blank never hides it (these special characters are all ASCII and never
// occur inside a longer UTF-8 sequence).
#include "model/Action.h"

#include <string>
#include <string_view>
#include <vector>

// Why an action row could not be built, as the sentence the operator sees
// ("Wait: 1–10000 ms"). The cue editor's row builder yields an Action or
// one of these; its list builder the whole list or the first of these.
struct DSLError {
    std::string message;
    bool operator==(const DSLError&) const = default;
};

namespace ActionDSL {

struct Token {
    std::string text;
    bool quoted = false;  // some part of the word stood inside quotes
    bool operator==(const Token&) const = default;
};

// One line per action, joined by line feeds, no line feed after the last;
// the empty list gives "".
std::string text(const std::vector<Action>& actions);

// The words of the line in order. Empty quotes make an empty quoted word;
// a quote left open runs to the end of the line.
std::vector<Token> tokenizeQuoted(std::string_view line);

// The same words without their quoted marks.
std::vector<std::string> tokenize(std::string_view line);

} // namespace ActionDSL
