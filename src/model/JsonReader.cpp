/*
 * Checks and converts JSON values while tracking the key path from the root, so a failed read can
 * say where it happened. A Reader holds only a pointer and a path: find, at, operator[] and
 * oneCase hand out further Readers that point into the same document, with the path extended.
 * Failed checks end in fail or failType, which throw ReadFailure with the current path, so the
 * code after a check may rely on it. ReadFailure builds its shortened text once, at construction.
 */
#include "model/JsonReader.h"

#include "model/NumberText.h"

#include <cmath>

namespace jsonio {

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text's start and end around "…" in at most `most` bytes, never cut
// inside a UTF-8 character.
std::string shortened(const std::string& text, std::size_t most) {
    static const std::string ellipsis = "\u2026";
    if (text.size() <= most) return text;
    // The budget less the ellipsis (3 bytes in UTF-8) is split in two, so `most` must be at least
    // 3. With most = 160 and a 200-byte ASCII text, head is 78 and tail starts at 200 - 79 = 121:
    // 78 + 3 + 79 = 160 bytes. Bytes the head gives up go to the tail; moving the tail forward
    // only shortens the result.
    std::size_t head = (most - ellipsis.size()) / 2;
    while (head > 0 && continuationByte(text[head])) --head;
    std::size_t tail = text.size() - (most - ellipsis.size() - head);
    while (tail < text.size() && continuationByte(text[tail])) ++tail;
    return text.substr(0, head) + ellipsis + text.substr(tail);
}

} // namespace

std::string ReadError::description() const {
    const std::string why = shortened(message, messageShown);
    if (path.empty()) return why;
    return shortened(path, pathShown) + ": " + why;
}

// error_ is declared before what_, so it is filled first; the text has to come from error_ because
// e has been moved from.
ReadFailure::ReadFailure(ReadError e) : error_(std::move(e)), what_(error_.description()) {}

std::string describeJsonType(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string: return "text";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "a list";
    default: return "a value of no JSON type";
    }
}

Reader::Reader(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

void Reader::fail(std::string message) const { throw ReadFailure(ReadError{path_, std::move(message)}); }

void Reader::failType(std::string_view expected) const {
    fail("expected " + std::string(expected) + ", found " + describeJsonType(*value_));
}

std::string Reader::string() const {
    if (!value_->is_string()) failType("text");
    return value_->get<std::string>();
}

bool Reader::boolean() const {
    if (!value_->is_boolean()) failType("true or false");
    return value_->get<bool>();
}

double Reader::number() const {
    if (!value_->is_number()) failType("a number");
    double d = value_->get<double>();
    // The parser refuses overflowing numbers; a value built in code may
    // still hold one.
    if (!std::isfinite(d)) fail("expected a finite number");
    return d;
}

float Reader::float32() const {
    double d = number();
    // The float's own shortest text may read as a double a little above
    // FLT_MAX (3.4028235e+38); everything that rounds to a finite float is
    // taken, the rest would become infinity.
    const double flt = static_cast<double>(std::numeric_limits<float>::max());
    // The largest float is 2^128 - 2^104, so the midpoint to 2^128 is 2^128 - 2^103. A double
    // exactly there rounds to even, which is infinity, hence >= in the test below.
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);  // halfway to the next power
    if (std::fabs(d) >= limit) fail(NumberText::shortest(d) + " does not fit a 32-bit float");
    // Between the largest float and the midpoint the value is clamped and keeps its sign:
    // -3.4028235e+38 gives the negative of the largest float.
    if (std::fabs(d) > flt) return std::copysign(std::numeric_limits<float>::max(), static_cast<float>(d > 0 ? 1 : -1));
    return static_cast<float>(d);
}

std::int64_t Reader::integer(std::int64_t lo, std::int64_t hi) const {
    auto outOfRange = [&](const std::string& text) {
        fail(text + " is out of range (" + NumberText::integer(lo) + " to " + NumberText::integer(hi) + ")");
    };
    // Tested first because is_number_integer is also true for unsigned values; a number above 2^63
    // - 1 read as int64 there would come out wrong.
    if (value_->is_number_unsigned()) {
        auto u = value_->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) outOfRange(std::to_string(u));
        return static_cast<std::int64_t>(u);
    }
    if (value_->is_number_integer()) {
        auto v = value_->get<std::int64_t>();
        if (v < lo || v > hi) outOfRange(NumberText::integer(v));
        return v;
    }
    if (value_->is_number_float()) {
        double d = value_->get<double>();
        if (!std::isfinite(d)) fail("expected a finite number");
        if (d != std::trunc(d)) fail(NumberText::shortest(d) + " is not a whole number");
        // Compare in doubles first: a whole double at or beyond 2^63 has no
        // int64 value.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) outOfRange(NumberText::wholeOrShortest(d));
        auto v = static_cast<std::int64_t>(d);
        if (v < lo || v > hi) outOfRange(NumberText::integer(v));
        return v;
    }
    failType("a whole number");
}

void Reader::expectObject() const {
    if (!value_->is_object()) failType("an object");
}

Reader Reader::child(std::string_view key, const nlohmann::json& v) const {
    std::string p = path_;
    if (!p.empty()) p += '.';
    p += key;
    return Reader(v, std::move(p));
}

std::optional<Reader> Reader::find(std::string_view key) const {
    expectObject();
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return child(key, *it);
}

Reader Reader::at(std::string_view key) const {
    auto r = find(key);
    if (!r) {
        // Names the missing member itself: at entries[3] a missing cue is reported as
        // entries[3].cue, where fail would name only entries[3].
        std::string p = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
        throw ReadFailure(ReadError{p, "required value is missing"});
    }
    return *r;
}

void Reader::expectArray() const {
    if (!value_->is_array()) failType("a list");
}

std::size_t Reader::size() const {
    expectArray();
    return value_->size();
}

Reader Reader::operator[](std::size_t index) const {
    expectArray();
    // The index must be below size(): nlohmann's const operator[] does not check it.
    return Reader((*value_)[index], path_ + "[" + std::to_string(index) + "]");
}

Reader::Case Reader::oneCase(std::span<const std::string_view> names) const {
    expectObject();
    // names.size() stands for no case and is never used as an index, since any count but 1 fails
    // below.
    std::size_t found = names.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = value_->find(names[i]);
        if (it == value_->end() || it->is_null()) continue;
        ++count;
        found = i;
    }
    if (count != 1) fail(std::string(kInvalidCaseCount));
    // The loop saw this member present and not null, so find cannot come back empty here.
    Reader payload = *find(names[found]);
    payload.expectObject();
    return Case{found, payload};
}

} // namespace jsonio
