/*
 * Turns note, controller and MIDI Show Control requests into finished MIDI bytes and passes them
 * to the MIDI system, answering each request with a Result. The constructor makes the client
 * first, then the virtual source and the output port, and keeps the reason for each failure so
 * that later sends can quote it. Each send method checks its numbers, has the bytes built here or
 * by MSCCodec, and ends in emit, which chooses between the virtual source and the destinations of
 * a given name.
 */
#include "engine/MIDIOut.h"

#include "engine/MSCCodec.h"

#include <vector>

namespace {

// The range is only text here; the caller makes the test, so a changed limit has to be changed in
// both places.
std::string outsideText(std::string_view what, std::int64_t value, std::string_view range) {
    return "not sent — MIDI " + std::string(what) + " " + std::to_string(value) + " is outside " +
           std::string(range);
}

// MSC fields arrive as whole numbers of any size; only 0–127 is handed to
// the codec, which would refuse the rest as well but takes an int.
std::optional<int> mscByte(std::int64_t value) {
    // The test runs on the full 64-bit value because the cast could hide a bad one: with a 32-bit
    // int, 4294967301 would become 5 and pass the codec's own check.
    if (value < 0 || value > 0x7F) return std::nullopt;
    return static_cast<int>(value);
}

std::string mscOutsideText(std::string_view what, std::int64_t value) {
    return "not sent — MSC " + std::string(what) + " " + std::to_string(value) + " is outside 0–127";
}

} // namespace

// A failure here does not stop construction. The handle concerned stays 0 and its reason is
// stored, so the object can be used either way and emit refuses the sends that need the absent
// part.
MIDIOut::MIDIOut(const std::string& name, std::shared_ptr<platform::MidiSystem> system)
    : system_(std::move(system)), name_(name) {
    // Without a system client_ stays 0, which makes emit return before it would use the null
    // pointer.
    if (!system_) {
        clientProblem_ = "MIDI is off: no MIDI system";
        setupFault_ = clientProblem_;
        return;
    }
    auto client = system_->createClient("Parlane.out", {});
    if (!client.ok()) {
        // Kept apart from setupFault_, which may end up with no text when the notice was already
        // given elsewhere; emit still needs a reason for each refused send.
        clientProblem_ = client.status.reason;
        // "No MIDI here" is said once for the whole program.
        if (client.status.midiMissing)
            setupFault_ = system_->missingNoticeOnce();
        else
            setupFault_ = "MIDI output is off — the MIDI client could not be made: " + clientProblem_;
        return;
    }
    client_ = client.value;

    // The source and the port serve different sends, so failing to make one does not keep the
    // other from being tried. Faults are collected because both can occur in the same start-up.
    std::vector<std::string> faults;
    auto source = system_->createSource(client_, name_);
    if (source.ok()) {
        source_ = source.value;
    } else {
        sourceProblem_ = source.status.reason;
        faults.push_back("the virtual MIDI source '" + name_ + "' could not be made: " + sourceProblem_);
    }
    auto port = system_->createOutputPort(client_, "Parlane.outport");
    if (port.ok()) {
        outPort_ = port.value;
    } else {
        portProblem_ = port.status.reason;
        faults.push_back("the MIDI output port could not be made (nothing can be sent to MIDI devices): " +
                         portProblem_);
    }
    if (!faults.empty()) {
        // Both faults go into one text, joined by a dot, since setupFault_ holds a single message.
        // With no faults it stays unset.
        std::string text = "MIDI output: " + faults.front();
        for (std::size_t i = 1; i < faults.size(); ++i) text += " · " + faults[i];
        setupFault_ = std::move(text);
    }
}

MIDIOut::~MIDIOut() {
    // client_ is 0 when no client was made, and then there is nothing to give back. Copying is
    // deleted in the class, so two objects cannot dispose of the same client.
    if (system_ && client_ != 0) system_->disposeClient(client_);
}

// The checks that need no MIDI system come first, so an empty or overlong message gets the same
// answer whether or not MIDI is available.
MIDIOut::Result MIDIOut::emit(std::span<const std::uint8_t> bytes, const std::optional<std::string>& toMatching) {
    if (bytes.empty()) return Result::failedBecause("not sent — an empty MIDI message");
    if (bytes.size() > maxMessageBytes)
        return Result::failedBecause("not sent — a MIDI message of " + std::to_string(bytes.size()) +
                                     " bytes is too long (" + std::to_string(maxMessageBytes) + " at most)");
    // Covers both routes below. Both early returns of the constructor set clientProblem_, so the
    // text has a reason to show.
    if (client_ == 0) return Result::failedBecause("not sent — " + clientProblem_);

    // An empty name means the same as no name: it selects the virtual source and is not compared
    // with display names.
    if (!toMatching || toMatching->empty()) {
        if (source_ == 0)
            return Result::failedBecause("not sent — the virtual MIDI source '" + name_ +
                                         "' could not be made: " + sourceProblem_);
        const auto status = system_->sendFromSource(source_, bytes);
        if (!status.ok()) return Result::failedBecause("not sent out of '" + name_ + "' — " + status.reason);
        return Result::sent();
    }

    const std::string& name = *toMatching;
    // Only named sends need the port, so a failed port leaves the virtual source route working.
    if (outPort_ == 0)
        return Result::failedBecause("not sent — the MIDI output port could not be made: " + portProblem_);
    int matched = 0;
    int reached = 0;
    std::string firstProblem;
    // The loop does not stop at the first match, because several devices can share one display
    // name and each is meant to get the message.
    for (const auto destination : system_->destinations()) {
        const auto shown = system_->displayName(destination);
        // A destination that reports no display name cannot match and is not counted.
        if (!shown || *shown != name) continue;
        ++matched;
        const auto status = system_->send(outPort_, destination, bytes);
        if (status.ok())
            ++reached;
        else if (firstProblem.empty())
            firstProblem = status.reason;
    }
    // This has to come before the next test: with no match both counts are 0, so reached ==
    // matched would hold and the message would be reported as sent.
    if (matched == 0) return {Result::Status::noDestination, "no MIDI destination named '" + name + "'"};
    if (reached == matched) return Result::sent();
    if (reached == 0) return Result::failedBecause("not sent to '" + name + "' — " + firstProblem);
    // Partial delivery counts as failed, for example "reached 2 of 3". The destinations already
    // reached have the message, so sending it again would give it to them twice.
    return Result::failedBecause("reached " + std::to_string(reached) + " of " + std::to_string(matched) +
                                 " MIDI destinations named '" + name + "' — " + firstProblem);
}

// Only the two numbers are checked here; the codec checks the cue and list text, and its reason is
// passed on unchanged.
MIDIOut::Result MIDIOut::sendMSCGo(std::string_view cue, const std::optional<std::string>& list,
                                   std::int64_t deviceID, std::int64_t format,
                                   const std::optional<std::string>& toMatching) {
    const auto id = mscByte(deviceID);
    if (!id) return Result::failedBecause(mscOutsideText("device ID", deviceID));
    const auto fmt = mscByte(format);
    if (!fmt) return Result::failedBecause(mscOutsideText("command format", format));
    const auto built = MSCCodec::goMessage(*id, *fmt, cue, list);
    if (!built.ok()) return Result::failedBecause(built.reason);
    return emit(built.bytes, toMatching);
}

// The name lookup only decides which problem is reported first: an unknown name with device ID 200
// answers with the name. commandMessage looks up the code again when it builds the bytes.
MIDIOut::Result MIDIOut::sendMSCCommand(std::string_view command, std::int64_t deviceID, std::int64_t format,
                                        const std::optional<std::string>& toMatching) {
    // An unknown name is refused before anything else: nothing is sent.
    if (!MSCCodec::namedCommandCode(command)) return Result::failedBecause("unknown MSC command");
    const auto id = mscByte(deviceID);
    if (!id) return Result::failedBecause(mscOutsideText("device ID", deviceID));
    const auto fmt = mscByte(format);
    if (!fmt) return Result::failedBecause(mscOutsideText("command format", format));
    const auto built = MSCCodec::commandMessage(command, *id, *fmt);
    if (!built.ok()) return Result::failedBecause(built.reason);
    return emit(built.bytes, toMatching);
}

// Problems are reported in the order device ID, format, macro, so a call with several bad values
// names just the first.
MIDIOut::Result MIDIOut::sendMSCFire(std::int64_t macro, std::int64_t deviceID, std::int64_t format,
                                     const std::optional<std::string>& toMatching) {
    const auto id = mscByte(deviceID);
    if (!id) return Result::failedBecause(mscOutsideText("device ID", deviceID));
    const auto fmt = mscByte(format);
    if (!fmt) return Result::failedBecause(mscOutsideText("command format", format));
    const auto m = mscByte(macro);
    if (!m) return Result::failedBecause(mscOutsideText("macro", macro));
    const auto built = MSCCodec::fireMessage(*m, *id, *fmt);
    if (!built.ok()) return Result::failedBecause(built.reason);
    return emit(built.bytes, toMatching);
}

// The status must have its low four bits clear, since the channel is put there. After a refusal
// the output vector may hold part of a message, so callers must not send it.
MIDIOut::Result MIDIOut::buildChannelMessage(std::uint8_t status, std::int64_t channel,
                                             std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                                             std::vector<std::uint8_t>& bytes) {
    // A value that does not fit is refused, never wrapped: channel 17 cut to
    // 4 bits would play on channel 1, note 200 cut to 7 bits would be 72.
    if (channel < 1 || channel > 16) return Result::failedBecause(outsideText("channel", channel, "1–16"));
    // Channels 1–16 travel as 0–15: status 0x90 on channel 10 becomes 0x99. Using assign also
    // drops whatever the vector held before.
    bytes.assign(1, static_cast<std::uint8_t>(status | (channel - 1)));
    for (const auto& [what, value] : data) {
        if (value < 0 || value > 0x7F) return Result::failedBecause(outsideText(what, value, "0–127"));
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return Result::sent();
}

// The path for sends of a single message. sendNote builds its two messages itself, because both
// have to be valid before the first goes out.
MIDIOut::Result MIDIOut::channelMessage(std::uint8_t status, std::int64_t channel,
                                        std::initializer_list<std::pair<std::string_view, std::int64_t>> data,
                                        const std::optional<std::string>& toMatching) {
    std::vector<std::uint8_t> bytes;
    if (auto built = buildChannelMessage(status, channel, data, bytes); !built.ok()) return built;
    return emit(bytes, toMatching);
}

MIDIOut::Result MIDIOut::sendNote(std::int64_t note, std::int64_t velocity, std::int64_t channel,
                                  const std::optional<std::string>& toMatching) {
    std::vector<std::uint8_t> on;
    std::vector<std::uint8_t> off;
    // Both messages are built before either is sent, so a refused value cannot leave a note
    // sounding.
    if (auto built = buildChannelMessage(0x90, channel, {{"note", note}, {"velocity", velocity}}, on); !built.ok())
        return built;
    if (auto built = buildChannelMessage(0x80, channel, {{"note", note}, {"velocity", 0}}, off); !built.ok())
        return built;
    const Result sentOn = emit(on, toMatching);
    // The note-off goes whatever became of the note-on: a note-on that
    // reached even one destination must not be left hanging.
    const Result sentOff = emit(off, toMatching);
    // A problem with the note-on is answered first, and the note-off's result is then dropped. If
    // no destination matched, the caller therefore gets noDestination.
    if (!sentOn.ok()) return sentOn;
    // Any note-off problem becomes a failure here, even noDestination, which can happen when the
    // device disappears between the two sends.
    if (!sentOff.ok())
        return Result::failedBecause("the note-on was sent but its note-off was not — " + sentOff.reason);
    return sentOn;
}

// The note sounds until a matching note-off is sent by the caller. By the MIDI standard, velocity
// 0 makes this message act as a note-off.
MIDIOut::Result MIDIOut::sendNoteOn(std::int64_t note, std::int64_t velocity, std::int64_t channel,
                                    const std::optional<std::string>& toMatching) {
    return channelMessage(0x90, channel, {{"note", note}, {"velocity", velocity}}, toMatching);
}

MIDIOut::Result MIDIOut::sendNoteOff(std::int64_t note, std::int64_t channel,
                                     const std::optional<std::string>& toMatching) {
    return channelMessage(0x80, channel, {{"note", note}, {"velocity", 0}}, toMatching);
}

// Controller 7 with value 100 on channel 1 goes out as B0 07 64.
MIDIOut::Result MIDIOut::sendCC(std::int64_t cc, std::int64_t value, std::int64_t channel,
                                const std::optional<std::string>& toMatching) {
    return channelMessage(0xB0, channel, {{"controller", cc}, {"controller value", value}}, toMatching);
}

// A program change has one data byte, so program 5 on channel 2 is just C1 05. The number is the
// raw 0–127 value; a device that counts programs from 1 shows this one as 6.
MIDIOut::Result MIDIOut::sendPC(std::int64_t program, std::int64_t channel,
                                const std::optional<std::string>& toMatching) {
    return channelMessage(0xC0, channel, {{"program", program}}, toMatching);
}

// Status 0xA0 carries a note number with the pressure; channel pressure, 0xD0, would apply to the
// whole channel and have no note.
MIDIOut::Result MIDIOut::sendAT(std::int64_t note, std::int64_t value, std::int64_t channel,
                                const std::optional<std::string>& toMatching) {
    return channelMessage(0xA0, channel, {{"note", note}, {"pressure", value}}, toMatching);
}
