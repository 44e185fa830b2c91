/*
 * Turns received bytes into reply lines and blocks, then a block's text into its head and fields.
 * Bytes enter through append() and leave through drain(), which moves two offsets over one buffer:
 * head_ marks the start of the unfinished piece, scan_ the place where looking resumes. The text
 * of a block piece is what readBlock() splits, and that function keeps no state of its own.
 * reset() forgets a half-received reply, so that the next bytes are not joined to it.
 */
#include "devices/video/HyperDeckDrain.h"

#include "net/Utf8Repair.h"

namespace HyperDeckDrain {

namespace {

bool deckBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && deckBlank(text[b])) ++b;
    while (e > b && deckBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool Cutter::append(std::string_view bytes) {
    // Consumed bytes are dropped only once they are most of the string, so
    // each byte is moved a bounded number of times.
    if (head_ > 0 && head_ >= buf_.size() / 2) {
        buf_.erase(0, head_);
        // scan_ counts from the start of buf_ just as head_ does, so it shifts by the same amount.
        scan_ -= head_;
        head_ = 0;
    }
    buf_.append(bytes);
    return pending() <= cap;
}

void Cutter::reset() {
    buf_.clear();
    head_ = scan_ = 0;
    inBlock_ = afterLineFeed_ = false;
}

std::vector<Piece> Cutter::drain() {
    std::vector<Piece> out;
    while (true) {
        if (!inBlock_) {
            const std::size_t lf = buf_.find('\n', scan_ < head_ ? head_ : scan_);
            if (lf == std::string::npos) {
                scan_ = buf_.size();
                break;
            }
            std::string line = trimmed(utf8::repaired(std::string_view(buf_).substr(head_, lf - head_)));
            if (!line.empty() && line.back() == ':') {
                // A block: it ends at the next line feed reached over
                // nothing but carriage returns.
                inBlock_ = true;
                // The head's own line feed counts, so a block without fields ("x:", CR LF, CR LF)
                // ends at its second line feed.
                afterLineFeed_ = true;
                scan_ = lf + 1;
                continue;
            }
            head_ = lf + 1;
            scan_ = head_;
            if (!line.empty()) out.push_back({false, std::move(line)});
            continue;
        }
        std::size_t p = scan_;
        bool ended = false;
        for (; p < buf_.size(); ++p) {
            const char c = buf_[p];
            if (c == '\n') {
                if (afterLineFeed_) {
                    ended = true;
                    break;
                }
                afterLineFeed_ = true;
            } else if (c != '\r') {
                afterLineFeed_ = false;
            }
        }
        if (!ended) {
            // afterLineFeed_ is kept as well: when the bytes stop between the two closing line
            // feeds, the next call still recognises the end.
            scan_ = p;
            break;
        }
        out.push_back({true, utf8::repaired(std::string_view(buf_).substr(head_, p - head_))});
        head_ = p + 1;
        scan_ = head_;
        inBlock_ = false;
    }
    if (head_ == buf_.size()) {
        buf_.clear();
        head_ = scan_ = 0;
    }
    return out;
}

Block readBlock(std::string_view text) {
    Block b;
    bool first = true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string piece = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        if (first) {
            b.head = std::move(piece);
            first = false;
            continue;
        }
        // Only the first colon splits: "timecode: 01:02:03:04" gives the key "timecode" and the
        // value "01:02:03:04".
        const auto colon = piece.find(':');
        if (colon == std::string::npos) continue;
        b.fields[trimmed(std::string_view(piece).substr(0, colon))] =
            trimmed(std::string_view(piece).substr(colon + 1));
    }
    return b;
}

}  // namespace HyperDeckDrain
