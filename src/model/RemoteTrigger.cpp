/*
 * Decides whether an incoming MIDI or MSC event is the configured remote trigger, and turns that
 * trigger into display text and into JSON and back. The kind selects which fields count: number
 * with channel, and for cc also value, on the MIDI side; cue with list, or cmd, on the MSC side.
 * One table ties a kind to its stored word and its label, so the reader, the writer and the
 * display use the same words.
 */
#include "model/RemoteTrigger.h"

#include "model/JsonCodec.h"
#include "model/NumberText.h"

namespace {

struct KindText {
    RemoteTrigger::Kind kind;
    std::string_view raw;
    std::string_view label;
};

// The second column is written to saved files and looked up when they are read, so changing a word
// there stops existing files from loading. A new kind needs a row here as well as a case in
// matches.
constexpr KindText kindTexts[] = {
    {RemoteTrigger::Kind::note, "note", "MIDI note"},
    {RemoteTrigger::Kind::cc, "cc", "MIDI CC"},
    {RemoteTrigger::Kind::pc, "pc", "MIDI program"},
    {RemoteTrigger::Kind::aftertouch, "aftertouch", "MIDI aftertouch"},
    {RemoteTrigger::Kind::mscGo, "mscGo", "MSC GO cue"},
    {RemoteTrigger::Kind::mscCmd, "mscCmd", "MSC command"},
};

const KindText& textOf(RemoteTrigger::Kind kind) {
    for (const auto& t : kindTexts) {
        if (t.kind == kind) return t;
    }
    // A kind without a row would get the texts of the note kind.
    return kindTexts[0];
}

// An unset channel accepts every channel.
bool channelMatches(const std::optional<std::int64_t>& want, int got) {
    return !want || *want == got;
}

} // namespace

std::string_view RemoteTrigger::rawValue(Kind kind) { return textOf(kind).raw; }
std::string_view RemoteTrigger::label(Kind kind) { return textOf(kind).label; }

std::optional<RemoteTrigger::Kind> RemoteTrigger::kindNamed(std::string_view rawValue) {
    for (const auto& t : kindTexts) {
        if (t.raw == rawValue) return t.kind;
    }
    return std::nullopt;
}

bool RemoteTrigger::matches(const RemoteEvent& event) const {
    using namespace remoteEvent;
    switch (kind) {
    case Kind::note:
        // Velocity is not compared, so a note-on matches however hard it was struck.
        if (auto* e = std::get_if<Note>(&event)) return e->note == number && channelMatches(channel, e->channel);
        return false;
    case Kind::cc:
        if (auto* e = std::get_if<CC>(&event)) {
            // An unset value accepts any controller value; a set one must be equal, so a trigger
            // on 127 ignores 126.
            return e->controller == number && (!value || *value == e->value) && channelMatches(channel, e->channel);
        }
        return false;
    case Kind::pc:
        if (auto* e = std::get_if<PC>(&event)) return e->program == number && channelMatches(channel, e->channel);
        return false;
    case Kind::aftertouch:
        if (auto* e = std::get_if<Aftertouch>(&event)) return e->note == number && channelMatches(channel, e->channel);
        return false;
    case Kind::mscGo:
        // An unset list accepts a GO for any list or for none. A set list needs a GO that names
        // the same one, so a GO without a list does not match.
        if (auto* e = std::get_if<MscGo>(&event)) return e->cue == cue.value_or("") && (!list || e->list == list);
        return false;
    case Kind::mscCmd:
        if (auto* e = std::get_if<MscCmd>(&event)) return e->name == cmd.value_or("");
        return false;
    }
    return false;
}

std::string RemoteTrigger::display() const {
    switch (kind) {
    case Kind::mscCmd:
        return "MSC " + cmd.value_or("?");
    case Kind::mscGo: {
        std::string out = "MSC GO " + cue.value_or("?");
        if (list) out += " · list " + *list;
        return out;
    }
    default: {
        std::string out = std::string(rawValue(kind)) + " " + NumberText::integer(number);
        // The value is shown for cc alone, the one kind whose match uses it: controller 7 with
        // value 5 on channel 1 reads "cc 7=5 ch 1".
        if (kind == Kind::cc && value) out += "=" + NumberText::integer(*value);
        if (channel) out += " ch " + NumberText::integer(*channel);
        return out;
    }
    }
}

RemoteTrigger RemoteTrigger::fromJson(const jsonio::Reader& r) {
    r.expectObject();
    RemoteTrigger t;
    if (auto k = r.find("kind")) {
        std::string word = k->string();
        auto named = kindNamed(word);
        // The line after this dereferences named, so it relies on fail not returning.
        if (!named) k->fail(jsonio::quotedString(word) + " is not a remote trigger kind");
        t.kind = *named;
    }
    // A missing key leaves the field as a newly made trigger has it.
    if (auto v = r.find("number")) t.number = v->integer<std::int64_t>();
    auto optionalInt = [&](std::string_view key, std::optional<std::int64_t>& into) {
        if (auto v = r.find(key)) into = v->integer<std::int64_t>();
    };
    auto optionalText = [&](std::string_view key, std::optional<std::string>& into) {
        if (auto v = r.find(key)) into = v->string();
    };
    optionalInt("value", t.value);
    optionalInt("channel", t.channel);
    optionalText("cue", t.cue);
    optionalText("list", t.list);
    optionalText("cmd", t.cmd);
    return t;
}

nlohmann::json RemoteTrigger::toJson() const {
    nlohmann::json obj = nlohmann::json::object();
    obj["kind"] = std::string(rawValue(kind));
    obj["number"] = number;
    // Unset fields are left out rather than written as a default, so that reading the file back
    // leaves them unset and the trigger still matches as widely.
    if (value) obj["value"] = *value;
    if (channel) obj["channel"] = *channel;
    if (cue) obj["cue"] = *cue;
    if (list) obj["list"] = *list;
    if (cmd) obj["cmd"] = *cmd;
    return obj;
}
