#pragma once
// The characters the program's texts are written with, read from its
// sources as the compiler reads them: every string and character literal,
// its escapes decoded (\u2014, \xC3\x97, raw strings as they stand), and the
// characters named by number (QChar(0x2026)). Comments are not texts.
// Only characters beyond ASCII that draw are kept: every face has ASCII,
// and a control, format or line-separator character leaves no ink.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sourcetexts {

// Each such character of the literals in `code`, with the line (from 1) of
// its first use.
std::map<char32_t, int> drawnCharacters(std::string_view code);

// The same for every .cpp and .h file under `folder`, each with the place
// of its first use ("ui/editor/ActionEditorContext.h:56", relative to
// `folder`).
std::map<char32_t, std::string> drawnCharactersUnder(const std::filesystem::path& folder);

}  // namespace sourcetexts
