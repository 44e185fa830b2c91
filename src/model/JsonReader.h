#pragma once
// Reading one JSON value of the show model, with the key path that leads to
// it. Every read that does not fit (wrong JSON type, a fraction or an
// out-of-range number in an integer field, a missing required key, a bad
// UUID, a tagged variant without exactly one case key) fails the whole read:
// Reader throws ReadFailure, and jsonio::decode (JsonCodec.h) turns it into
// one ReadError for the caller. ReadFailure never leaves the model.
//
// Most model types never touch Reader directly: they list their fields for
// JsonCodec.h. Reader is for the few hand-written readers.
#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace jsonio {

// Where a read failed and why. The path is made of keys and array indexes
// from the root: entries[3].trigger.mscGo.cue (empty at the root).
struct ReadError {
    std::string path;
    std::string message;

    // "path: message", or the message alone at the root. A path longer
    // than pathShown bytes (a document nested thousands deep) and a message
    // longer than messageShown keep their start and end around "…", so the
    // reason always fits the row that reports it.
    std::string description() const;
    static constexpr std::size_t pathShown = 160;
    static constexpr std::size_t messageShown = 300;
    bool operator==(const ReadError&) const = default;
};

class ReadFailure : public std::exception {
public:
    explicit ReadFailure(ReadError e);
    const ReadError& error() const { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    ReadError error_;
    std::string what_;
};

// The message of a tagged variant with no case key or more than one.
inline constexpr std::string_view kInvalidCaseCount = "Invalid number of keys found, expected one.";

// A view of one JSON value and its path. The value must outlive the reader.
class Reader {
public:
    explicit Reader(const nlohmann::json& value, std::string path = {});

    const nlohmann::json& value() const { return *value_; }
    const std::string& path() const { return path_; }

    // Fails the read here with the given message.
    [[noreturn]] void fail(std::string message) const;

    bool isNull() const { return value_->is_null(); }

    // Scalars; each fails on any other JSON type.
    std::string string() const;
    bool boolean() const;
    double number() const;   // any JSON number (always finite)
    float float32() const;   // a number within the 32-bit float range
    // A whole number (5 and 5.0 alike) within lo…hi.
    std::int64_t integer(std::int64_t lo, std::int64_t hi) const;
    // A whole number within the range of I (int, std::uint16_t, ...).
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    I integer() const;

    // Objects.
    void expectObject() const;
    // The member under key when it is present and not null (null counts as
    // absent). Expects an object.
    std::optional<Reader> find(std::string_view key) const;
    // The member under key; fails when it is absent or null.
    Reader at(std::string_view key) const;

    // Arrays.
    void expectArray() const;
    std::size_t size() const;  // expects an array
    Reader operator[](std::size_t index) const;

    // Tagged variants: the one key of the object that names a case. Keys
    // that name no case, and case keys holding null, are not counted;
    // unless exactly one is left the read fails with kInvalidCaseCount.
    // The payload must be an object.
    struct Case;
    Case oneCase(std::span<const std::string_view> names) const;

private:
    Reader child(std::string_view key, const nlohmann::json& v) const;
    [[noreturn]] void failType(std::string_view expected) const;

    const nlohmann::json* value_;
    std::string path_;
};

struct Reader::Case {
    std::size_t index;  // position of the case name in names
    Reader payload;
};

template <std::integral I>
    requires(!std::same_as<I, bool>)
I Reader::integer() const {
    static_assert(!(std::is_unsigned_v<I> && sizeof(I) >= 8), "model integers fit a signed 64-bit integer");
    using L = std::numeric_limits<I>;
    return static_cast<I>(integer(static_cast<std::int64_t>(L::min()), static_cast<std::int64_t>(L::max())));
}

// How a JSON type is named in messages: "text", "a number", "an object"...
std::string describeJsonType(const nlohmann::json& v);

} // namespace jsonio
