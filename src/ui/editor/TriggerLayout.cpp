/*
 * Works out, from the trigger controls alone, which columns and rows show and what their captions,
 * placeholders and hint say. triggerLayout turns the chosen index into its title once and decides
 * by comparing that title, so the last branch of each caption chain serves the types the chain
 * does not name. No state is kept between calls: a change of type, condition or field text shows
 * only after a fresh call. The level captions take their percentage from asPercent, and the hint
 * comes from a fixed table.
 */
#include "ui/editor/TriggerLayout.h"

#include "model/DMXLevel.h"
#include "model/NumberText.h"
#include "ui/editor/FieldReading.h"

#include <initializer_list>
#include <map>

namespace {

// The list holds the addresses of the title constants, so a test copies no string.
bool isOneOf(const std::string& type, std::initializer_list<const std::string*> types) {
    for (const auto* t : types)
        if (type == *t) return true;
    return false;
}

// Hands out a reference, so both the table and the empty text are static: a plain local would be
// gone before the caller read it.
const std::string& hintFor(const std::string& type) {
    using namespace TriggerTitles;
    static const std::string none;
    static const std::map<std::string, std::string> hints = {
        {mscExact,
         "exact string match \u2014 1 and 1.0 are different cues to MSC. Cue list empty = any list; a list only "
         "fires on a GO that names it. Device ID empty = any; exact, so 127 all-call only if typed."},
        {mscRange,
         "cue number enters [low\u2026high] \u2192 ACTIONS \u00B7 leaves \u2192 EXIT ACTIONS. \u201CEvery\u201D fires "
         "on each cue inside instead of once on entry. Cue list and device ID empty = any."},
        {midiNote, "fires on every matching message \u00B7 channel popup: Any = all 16 \u00B7 \u201Cfrom\u201D pins "
                   "one desk."},
        {midiProgram, "fires on every matching message \u00B7 channel popup: Any = all 16 \u00B7 \u201Cfrom\u201D "
                      "pins one desk."},
        {midiCC, "fields: CC number \u00B7 value (empty = any value). Fires on every matching message."},
        {videohubRoute, "fields: output \u00B7 input (empty = any input). \u201CExternal only\u201D ignores routes "
                        "Parlane itself commanded."},
        {dmxLevel,
         "level meets the condition \u2192 ACTIONS fire once \u00B7 stops meeting it \u2192 EXIT ACTIONS fire once "
         "\u00B7 re-arms only by leaving. A fader parked inside never re-fires."},
        {eosCue,
         "an Eos console reports a cue FIRING \u2192 ACTIONS \u00B7 cue list empty = any list \u00B7 CUE FROM empty "
         "= any cue \u00B7 CUE TO empty = exactly that cue \u00B7 point cues count, inclusive."},
        {gpioInput,
         "the input reaches the chosen state and holds it for its debounce \u2192 WHEN MET fires once \u00B7 leaves "
         "it \u2192 WHEN UNMET fires once. The state found when the box connects is not a change."},
    };
    const auto it = hints.find(type);
    return it == hints.end() ? none : it->second;
}

}  // namespace

std::string asPercent(std::string_view type, std::string_view levelText) {
    if (type != TriggerTitles::dmxLevel) return {};
    const auto n = FieldReading::wholeNumber(levelText);
    // The range check comes before the conversion, so "300" or "-1" leaves the caption bare
    // instead of showing a percentage above 100 or below 0.
    if (!n || *n < 0 || *n > 255) return {};
    return "  \u00B7  " + NumberText::integer(DMXLevel::percent(*n)) + "%";
}

TriggerLayout triggerLayout(const TriggerControls& c) {
    using namespace TriggerTitles;
    const std::string type = c.typeTitle();
    TriggerLayout l;
    l.gpioColumns = type == gpioInput;
    l.console = type == eosCue;
    l.cueList = isOneOf(type, {&eosCue, &mscRange, &mscExact});
    l.deviceID = isOneOf(type, {&mscRange, &mscExact});
    // These types have a state that can end, such as a level that stops meeting its condition. The
    // caption of the first list follows from this flag, so the flag has to be set first.
    l.exitRow = isOneOf(type, {&mscRange, &dmxLevel, &gpioInput});
    l.actionsCaption = l.exitRow ? "WHEN MET" : "ACTIONS";
    l.dots = isOneOf(type, {&mscRange, &videohubRoute, &eosCue});
    l.value2 = isOneOf(type, {&mscRange, &midiCC, &videohubRoute, &dmxLevel, &eosCue});
    // Chosen by exclusion: a type added later shows the value 1 field unless it is listed here.
    l.value1 = !isOneOf(type, {&manual, &dmxLevel, &gpioInput});
    l.channelRow = isOneOf(type, {&midiNote, &midiProgram, &midiCC});
    l.valueCaption = type == gpioInput       ? "GPIO"
                     : type == eosCue        ? "EOS CUE"
                     : type == mscRange      ? "RANGE"
                     : type == midiCC        ? "CC \u00B7 VALUE"
                     : type == videohubRoute ? "OUT \u00B7 IN"
                     : type == dmxLevel      ? "ALIAS \u00B7 CH \u00B7 LEVEL"
                                             : "VALUE";
    l.fires = type == mscRange;
    l.external = type == videohubRoute;
    l.alias = l.condition = l.level = type == dmxLevel;
    // No condition (-1) counts as within, as in the default case of readDmxLevel, which then
    // demands a high level; hiding HIGH here would leave the operator a refusal and no field to
    // answer it.
    const bool isWithin = c.condition == TriggerTitles::within || c.condition < 0;
    l.high = type == dmxLevel && isWithin;

    l.value1Caption = isOneOf(type, {&mscRange, &eosCue}) ? "CUE FROM"
                      : type == videohubRoute             ? "OUTPUT"
                      : type == midiCC                    ? "CC NUMBER"
                      : type == mscExact                  ? "CUE NUMBER"
                      : type == midiNote                  ? "NOTE"
                      : type == midiProgram               ? "PROGRAM"
                                                          : "VALUE";
    l.value2Caption = isOneOf(type, {&mscRange, &eosCue}) ? "CUE TO"
                      : type == videohubRoute             ? "INPUT"
                      : type == dmxLevel                  ? "CHANNEL"
                                                          : "MATCH VALUE";
    // For types other than DMX level asPercent adds nothing. With within chosen and "128" typed
    // this gives "LOW  ·  50%".
    l.levelCaption = (isWithin ? "LOW" : "LEVEL") + asPercent(type, c.level);
    l.highCaption = "HIGH" + asPercent(type, c.high);

    // An empty range bound shows the other bound because readMscRange reads it that way: with "10"
    // in CUE FROM and nothing in CUE TO, the placeholder is "10" and the saved range is 10…10.
    l.value2Placeholder = type == eosCue          ? "(exact)"
                          : type == mscRange      ? (c.p1.empty() ? "high" : c.p1)
                          : type == videohubRoute ? "any input"
                          : type == dmxLevel      ? "channel"
                                                  : "match\u00B7any";
    l.value1Placeholder = type == eosCue          ? "any cue"
                          : type == mscRange      ? (c.p2.empty() ? "low" : c.p2)
                          : type == videohubRoute ? "output #"
                                                  : "value";
    l.hint = hintFor(type);
    return l;
}
