#pragma once
// Which cue a press of a recall button fires. A button may carry a second
// cue: while everything its first cue asked for is in force, the next press
// fires the second cue instead, so one tile switches a state on and off.
//
//   RecallPress p = RecallPress::next(firstIsActive, button.secondCue.has_value());
//   if (p == RecallPress::second) ...
class RecallPress {
public:
    enum Value { first, second };

    constexpr RecallPress(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // `second` exactly when the button has a second cue and its first cue
    // is active; otherwise `first`.
    static constexpr RecallPress next(bool firstIsActive, bool hasSecond) {
        return firstIsActive && hasSecond ? second : first;
    }

private:
    Value value_;
};
