#pragma once
// Identity of a cue entry, a recall button or a camera link. Written as 36
// characters, 32 upper-case hexadecimal digits in groups of 8-4-4-4-12;
// read in either case.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Uuid {
public:
    // The nil UUID (all zero); a new identity comes from random().
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random (version 4) UUID.
    static Uuid random();
    // The UUID written in text, hexadecimal digits in either case; nothing
    // for any other text.
    static std::optional<Uuid> parse(std::string_view text);

    // Upper-case text form.
    std::string text() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};
