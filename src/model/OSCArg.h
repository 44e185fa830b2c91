#pragma once
// One argument of an OSC message that an oscSend action sends: a 32-bit
// integer (OSC type "i"), a 32-bit float ("f") or a string ("s").
//
//   OSCArg a = std::int32_t{5};    OSCArg b = 0.5f;    OSCArg c = std::string("go");
//   if (auto* f = std::get_if<float>(&b)) ...;   std::visit(..., a);
//
// Equality is the case and the payload; floats compare as IEEE numbers (a NaN
// equals nothing, 0 equals -0).
//
// JSON: {"int": {"_0": 5}}, {"float": {"_0": 0.5}}, {"string": {"_0": "go"}},
// read strictly: "_0" is required and must fit the case's type.
#include "model/JsonFields.h"

#include <cstdint>
#include <string>
#include <variant>

struct OSCArg : std::variant<std::int32_t, float, std::string> {
    using Variant = std::variant<std::int32_t, float, std::string>;
    using Variant::Variant;

    bool isInt() const { return index() == 0; }
    bool isFloat() const { return index() == 1; }
    bool isString() const { return index() == 2; }

    // The OSC type tag of the argument: 'i', 'f' or 's'.
    char typeTag() const;

    // The argument as the operator sees it in an action's text: the integer
    // in decimal; the float in its shortest form with ".0" on whole values;
    // the string as it is, or in double quotes when it is empty, holds a
    // blank or a double quote, or would read back as an integer or a float
    // (so "12" stays a string in the action text form). Inside the quotes a
    // double quote or a backslash is written with a backslash before it:
    // the cue editor reads arguments back with ActionDSL::tokenizeQuoted,
    // and every string must come back as it was.
    std::string display() const;

    static OSCArg fromJson(const jsonio::Reader& r);
    nlohmann::json toJson() const;

    bool operator==(const OSCArg& other) const {
        return static_cast<const Variant&>(*this) == static_cast<const Variant&>(other);
    }
};
