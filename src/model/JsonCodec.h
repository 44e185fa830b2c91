#pragma once
// The show model's JSON conventions, in one place. Every model type is read
// and written through jsonio::read<T> and jsonio::write<T>; a type takes
// part in one of three ways.
//
// 1. A struct lists its fields (most types). One line per field, in the
//    order the type's reader takes them:
//
//      struct MIDIBinding {
//          std::string alias;
//          std::optional<std::int64_t> channel;
//          bool receive = true;
//
//          static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
//          static constexpr auto jsonFields() {
//              return std::make_tuple(jsonio::field("alias", &MIDIBinding::alias),
//                                     jsonio::field("channel", &MIDIBinding::channel),
//                                     jsonio::field("receive", &MIDIBinding::receive));
//          }
//          bool operator==(const MIDIBinding&) const = default;
//      };
//
//    Writing: every plain field always, a std::optional field only when set
//    (never as null). Reading starts from a default-made value (T{}) and:
//      - strict: a plain field's key is required; a missing or null key
//        fails the read;
//      - lenient: a missing or null key keeps the default member value;
//      - either way a std::optional field is set when its key holds a value
//        and stays unset when the key is missing or null;
//      - keys that name no field are ignored (and so dropped by the next
//        save).
//    jsonReading must be given (strict or lenient, as the type's own rules
//    say); only the case structs of a tagged variant go without it.
//    The field types may be any type this header reads: std::string, bool,
//    the integer types (the type's range is the field's range: a
//    std::uint16_t port refuses 70000), double, float, Uuid, std::vector<T>,
//    std::map<std::string, T>, and other model types.
//
// 2. A tagged variant: a type derived from std::variant<Cases...> that names
//    that variant as JsonCases. Each case is a struct with a
//    `static constexpr std::string_view jsonCase` (the case key) and either
//    jsonFields() (read strictly: payloads have no defaults) or its own
//    fromJson/toJson (way 3, given the payload object). Written as
//    {"caseName": {payload}}; a case with no fields as {"caseName": {}}.
//    Reading counts only the keys that name a case and hold a value; unless
//    exactly one is there the read fails with "Invalid number of keys found,
//    expected one.".
//
//      struct Trigger : std::variant<trigger::MscExact, ..., trigger::Manual> {
//          using JsonCases = std::variant<trigger::MscExact, ..., trigger::Manual>;
//          using JsonCases::JsonCases;
//      };
//
//    std::visit, std::get_if and std::holds_alternative take such a type as
//    they take the variant; std::variant_size_v needs T::JsonCases.
//
// 3. Hand-written: `static T fromJson(const jsonio::Reader&)` and
//    `nlohmann::json toJson() const`, for the rare type whose form fits
//    neither (OSCArg, whose payloads are bare values under "_0"). The
//    helpers required/optional/ifPresent and put, below, keep such code to
//    the same rules.
//
// A header that only declares a type's fields (ways 1 to 3) includes
// model/JsonFields.h; the files that read or write include this one.
//
// Failures: read<T> throws jsonio::ReadFailure with the key path of the
// offending value (entries[3].trigger.mscGo.cue). Callers outside the model
// use decode/decodeText, which catch it and return a ReadError; nothing of a
// failed read is used. Writing goes through encodeText (JsonWriter.h), which
// refuses NaN and infinity instead of writing a file that cannot be read.
#include "model/JsonFields.h"
#include "model/JsonReader.h"
#include "model/JsonWriter.h"
#include "model/Uuid.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace jsonio {

template <class T>
T read(const Reader& r);
template <class T>
nlohmann::json write(const T& value);

// A 32-bit float as the JSON number of its own shortest text: 0.1f is
// written 0.1, not 0.10000000149011612, and reads back as 0.1f.
nlohmann::json writeFloat32(float v);

// ---- what kind of type T is

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using Inner = T; };
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Inner = T; };
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type { using Inner = T; };
} // namespace detail

template <class T>
concept HasJsonFields = requires { T::jsonFields(); };
template <class T>
concept IsTaggedVariant = requires { typename T::JsonCases; };
template <class T>
concept HasJsonCase = requires { { T::jsonCase } -> std::convertible_to<std::string_view>; };
template <class T>
concept HasCustomJson = requires(const Reader& r, const T& v) {
    { T::fromJson(r) } -> std::same_as<T>;
    { v.toJson() } -> std::same_as<nlohmann::json>;
};

// ---- structs made of fields

// Reads the fields of T from the object r into `into`, by the rules above.
template <HasJsonFields T>
void readFieldsInto(const Reader& r, T& into, Reading mode) {
    r.expectObject();
    std::apply(
        [&](const auto&... f) {
            [[maybe_unused]] auto one = [&](const auto& fd) {
                auto& member = into.*(fd.member);
                using M = std::remove_cvref_t<decltype(member)>;
                if constexpr (detail::IsOptional<M>::value) {
                    if (auto v = r.find(fd.key)) member = read<typename detail::IsOptional<M>::Inner>(*v);
                    else member.reset();
                } else if (mode == Reading::strict) {
                    member = read<M>(r.at(fd.key));
                } else if (auto v = r.find(fd.key)) {
                    member = read<M>(*v);
                }
            };
            (one(f), ...);
        },
        T::jsonFields());
}

template <HasJsonFields T>
T readFields(const Reader& r, Reading mode) {
    T v{};
    readFieldsInto(r, v, mode);
    return v;
}

template <HasJsonFields T>
nlohmann::json writeFields(const T& value) {
    nlohmann::json obj = nlohmann::json::object();
    std::apply(
        [&](const auto&... f) {
            [[maybe_unused]] auto one = [&](const auto& fd) {
                const auto& member = value.*(fd.member);
                using M = std::remove_cvref_t<decltype(member)>;
                if constexpr (detail::IsOptional<M>::value) {
                    if (member) obj[std::string(fd.key)] = write(*member);
                } else {
                    obj[std::string(fd.key)] = write(member);
                }
            };
            (one(f), ...);
        },
        T::jsonFields());
    return obj;
}

// ---- tagged variants

namespace detail {
template <class V> struct CaseNames;
template <class... Cases>
struct CaseNames<std::variant<Cases...>> {
    static constexpr std::array<std::string_view, sizeof...(Cases)> names{std::string_view(Cases::jsonCase)...};
};

template <class C>
C readPayload(const Reader& payload) {
    if constexpr (HasJsonFields<C>) return readFields<C>(payload, Reading::strict);
    else return C::fromJson(payload);
}

template <class C>
nlohmann::json writePayload(const C& c) {
    if constexpr (HasJsonFields<C>) return writeFields(c);
    else return c.toJson();
}

template <class V, std::size_t... I>
V readCaseAt(std::size_t index, const Reader& payload, std::index_sequence<I...>) {
    V out;
    (void)((index == I ? (out = readPayload<std::variant_alternative_t<I, V>>(payload), true) : false) || ...);
    return out;
}
} // namespace detail

// V is a std::variant whose alternatives each have a jsonCase.
template <class V>
V readCases(const Reader& r) {
    const auto& names = detail::CaseNames<V>::names;
    auto c = r.oneCase(names);
    return detail::readCaseAt<V>(c.index, c.payload, std::make_index_sequence<std::variant_size_v<V>>{});
}

template <class V>
nlohmann::json writeCases(const V& value) {
    return std::visit(
        [](const auto& c) {
            using C = std::remove_cvref_t<decltype(c)>;
            nlohmann::json obj = nlohmann::json::object();
            obj[std::string(C::jsonCase)] = detail::writePayload(c);
            return obj;
        },
        value);
}

// ---- the one entry point per direction

template <class T>
T read(const Reader& r) {
    if constexpr (std::same_as<T, std::string>) {
        return r.string();
    } else if constexpr (std::same_as<T, bool>) {
        return r.boolean();
    } else if constexpr (std::integral<T>) {
        return r.integer<T>();
    } else if constexpr (std::same_as<T, double>) {
        return r.number();
    } else if constexpr (std::same_as<T, float>) {
        return r.float32();
    } else if constexpr (std::same_as<T, Uuid>) {
        std::string text = r.string();
        auto u = Uuid::parse(text);
        if (!u) r.fail(quotedString(text) + " is not a UUID");
        return *u;
    } else if constexpr (detail::IsVector<T>::value) {
        T out;
        std::size_t n = r.size();
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(read<typename detail::IsVector<T>::Inner>(r[i]));
        return out;
    } else if constexpr (detail::IsStringMap<T>::value) {
        r.expectObject();
        T out;
        for (const auto& item : r.value().items()) {
            if (auto v = r.find(item.key())) out.emplace(item.key(), read<typename detail::IsStringMap<T>::Inner>(*v));
        }
        return out;
    } else if constexpr (IsTaggedVariant<T>) {
        // The derived type is made from the case itself: inherited
        // constructors do not take the base variant.
        return std::visit([](auto&& c) { return T(std::move(c)); }, readCases<typename T::JsonCases>(r));
    } else if constexpr (HasJsonFields<T>) {
        return readFields<T>(r, T::jsonReading);
    } else if constexpr (HasCustomJson<T>) {
        return T::fromJson(r);
    } else {
        static_assert(sizeof(T) == 0, "jsonio::read: this type has no JSON form");
    }
}

template <class T>
nlohmann::json write(const T& value) {
    if constexpr (std::same_as<T, std::string> || std::same_as<T, bool> || std::same_as<T, double>) {
        return nlohmann::json(value);
    } else if constexpr (std::integral<T>) {
        return nlohmann::json(static_cast<std::int64_t>(value));
    } else if constexpr (std::same_as<T, float>) {
        return writeFloat32(value);
    } else if constexpr (std::same_as<T, Uuid>) {
        return nlohmann::json(value.text());
    } else if constexpr (detail::IsVector<T>::value) {
        nlohmann::json arr = nlohmann::json::array();
        for (const auto& e : value) arr.push_back(write(e));
        return arr;
    } else if constexpr (detail::IsStringMap<T>::value) {
        nlohmann::json obj = nlohmann::json::object();
        for (const auto& [k, v] : value) obj[k] = write(v);
        return obj;
    } else if constexpr (IsTaggedVariant<T>) {
        return writeCases(static_cast<const typename T::JsonCases&>(value));
    } else if constexpr (HasJsonFields<T>) {
        return writeFields(value);
    } else if constexpr (HasCustomJson<T>) {
        return value.toJson();
    } else {
        static_assert(sizeof(T) == 0, "jsonio::write: this type has no JSON form");
    }
}

// ---- helpers for hand-written readers and writers (way 3)
//
//   static Legacy fromJson(const jsonio::Reader& r) {
//       Legacy v;
//       v.name = jsonio::required<std::string>(r, "name");
//       v.port = jsonio::optional<std::uint16_t>(r, "port");
//       jsonio::ifPresent(r, "on", v.on);            // lenient: keeps the default
//       return v;
//   }
//   nlohmann::json toJson() const {
//       nlohmann::json o = nlohmann::json::object();
//       jsonio::put(o, "name", name);
//       jsonio::put(o, "port", port);                // nothing when unset
//       jsonio::put(o, "on", on);
//       return o;
//   }

// The value under key; fails when it is missing or null.
template <class T>
T required(const Reader& r, std::string_view key) {
    return read<T>(r.at(key));
}

// The value under key, or nothing when it is missing or null.
template <class T>
std::optional<T> optional(const Reader& r, std::string_view key) {
    if (auto v = r.find(key)) return read<T>(*v);
    return std::nullopt;
}

// Reads the value under key into `into` when it is there; keeps `into`
// when the key is missing or null.
template <class T>
void ifPresent(const Reader& r, std::string_view key, T& into) {
    if (auto v = r.find(key)) into = read<T>(*v);
}

template <class T>
void put(nlohmann::json& object, std::string_view key, const T& value) {
    object[std::string(key)] = write(value);
}

template <class T>
void put(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
    if (value) object[std::string(key)] = write(*value);
}

// ---- callers outside the model

// The outcome of a read: a value, or the error and no value at all.
template <class T>
struct ReadResult {
    std::optional<T> value;
    ReadError error;
    bool ok() const { return value.has_value(); }
};

// JSON text to a JSON value (UTF-8, one value, nothing after it).
ReadResult<nlohmann::json> parseText(std::string_view text);

template <class T>
ReadResult<T> decode(const nlohmann::json& j) {
    try {
        return ReadResult<T>{read<T>(Reader(j)), {}};
    } catch (const ReadFailure& f) {
        return ReadResult<T>{std::nullopt, f.error()};
    }
}

template <class T>
ReadResult<T> decodeText(std::string_view text) {
    auto parsed = parseText(text);
    if (!parsed.ok()) return ReadResult<T>{std::nullopt, parsed.error};
    return decode<T>(*parsed.value);
}

template <class T>
WriteResult encodeText(const T& value, Style style = Style::pretty) {
    return writeText(write(value), style);
}

} // namespace jsonio
