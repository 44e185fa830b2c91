#pragma once
// What a model type needs to declare its JSON form, without the JSON library
// itself: the reading mode, the field list (jsonio::field) and the names the
// hand-written readers and writers take (jsonio::Reader, nlohmann::json).
// The rules, and the reading and writing, are in model/JsonCodec.h, which only
// the files that read or write JSON include: a header that declares fields
// includes this one, so the files that merely use a model type do not parse
// the JSON library.
#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <tuple>

namespace jsonio {

enum class Reading { strict, lenient };

// One field of a struct: its key and where it lives.
template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
    return Field<T, M>{key, member};
}

class Reader;

} // namespace jsonio
