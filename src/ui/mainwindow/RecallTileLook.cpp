#include "ui/mainwindow/RecallTileLook.h"

#include "ui/mainwindow/RecallColourBar.h"
#include "ui/mainwindow/RecallTileView.h"
#include "ui/plate/Plate.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace {

// Above this flash level the tile's texts turn to the ground colour and the
// band makes way for the flash.
constexpr double brightFlash = 0.45;
// At or below this the flash has faded and the plate is drawn as at rest.
constexpr double fadedFlash = 0.02;

QString titleOf(const RecallFace& face) {
    QString text;
    if (face.lines.size() >= 2) {
        QStringList lines;
        for (const auto& l : face.lines) lines << QString::fromStdString(l);
        text = lines.join(QLatin1Char('\n'));
    } else if (face.lines.size() == 1) {
        text = QString::fromStdString(face.lines.front());
    } else {
        text = QString::fromStdString(face.title);
    }
    text = text.toUpper();
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

}  // namespace

RecallTileLook RecallTileLook::of(const RecallFace& face, const RecallTileState& state, const QSizeF& size) {
    RecallTileLook k;
    const double W = size.width();
    const double H = size.height();
    const QRectF bounds(0, 0, W, H);
    k.plate = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor tint = RecallColour::tint(face.tint);
    const bool flashing = state.flashLevel > fadedFlash;
    const bool bright = state.flashLevel > brightFlash;

    if (!flashing) {
        const bool lit = state.hovering && !state.editing && face.live;
        k.fill = lit ? Plate::cell() : Plate::withAlpha(Plate::cell(), 0.4);
    } else {
        k.fill = Plate::withAlpha(face.live ? tint : Plate::mute(), state.flashLevel * 0.85);
    }

    // The role decides, not the colour: an inkContext tint never frames.
    const QColor frame = face.word.empty() || face.tint == RecallFace::Tint::inkContext ? Plate::frameLine() : tint;
    if (state.editing) {
        k.frame = Plate::withAlpha(Plate::ink(), 0.6);
        k.frameWidth = 1;
        k.dashed = true;
    } else if (face.pulse) {
        k.frame = frame;  // breathe() sets its alpha
        k.frameWidth = 2;
    } else {
        k.frame = frame;
        k.frameWidth = 1;
    }

    k.bar = RecallTileView::barColour(face);
    k.text = bright ? Plate::ground() : face.live ? Plate::ink() : Plate::mute();

    double y = k.plate.top() + 3;
    k.lampReserve = face.word.empty() ? 0 : std::max(H / 5, 10.0);

    if (face.glyph && !face.glyph->empty()) {
        Glyph g;
        g.text = QString::fromStdString(*face.glyph);
        // The glyph is a picture, sized by the tile alone: the text scale
        // does not reach it.
        g.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        g.font.setPointSizeF(Plate::qtPoints(std::clamp(H / 3.2, 12.0, 30.0)));
        g.colour = bright ? Plate::ground() : k.bar ? *k.bar : k.text;
        const QSizeF measured = QFontMetricsF(g.font).size(Qt::TextSingleLine, g.text);
        g.box = QRectF(bounds.center().x() - measured.width() / 2, y + 2, measured.width(), measured.height());
        y += measured.height() + 2;
        k.glyph = g;
    }

    k.title = titleOf(face);
    const double width = W - 10;
    const double room = std::max(H - k.lampReserve - y - 2, 12.0);
    k.titleStart = std::clamp(H / 4.5, 9.0, 14.0);
    const auto fit = RecallTileView::titleFit(k.title, width, room, k.titleStart);
    k.titleSize = fit.size;
    k.truncated = face.lines.size() >= 2 || fit.truncated;
    k.titleFont = Plate::capsAttributes(fit.size, k.text).font;
    const double h = std::min(room, fit.height);
    k.titleHeight = h;
    k.titleBox = QRectF(5, y + std::max((room - h) / 2, 0.0), width, h);
    k.titleInk = k.text;

    k.bandMargin = std::clamp(H / 18, 3.0, 8.0);
    if (k.bar && !bright) {
        const double B = RecallTileView::bandHeight(k.titleStart, h, k.bandMargin);
        const double top = std::max(k.titleBox.center().y() - B / 2, k.plate.top() + 1);
        const double limit = face.word.empty() ? k.plate.bottom() : RecallTileView::lampRow(bounds).top();
        const double visible = std::max(std::min(B, limit - 1 - top), 0.0);
        k.band = QRectF(k.plate.left() + 1, top, k.plate.width() - 2, visible);
        k.titleInk = RecallTileView::inkOn(*k.bar);
    }

    if (!face.word.empty()) {
        Lamp l;
        l.word = QString::fromStdString(face.word).toUpper();
        l.row = RecallTileView::lampRow(bounds);
        l.size = RecallTileView::lampWordSize(H);
        // Breathing only changes alphas: breathe() sets them.
        l.colour = bright ? Plate::ground() : tint;
        l.font = Plate::capsAttributes(l.size, l.colour, 1.2).font;
        l.wordBox = l.row;
        if (face.pulse) {
            const QFontMetricsF m(l.font);
            const auto dot =
                RecallTileView::tallyDot(l.row, m.horizontalAdvance(l.word), m.ascent(), m.capHeight(), l.size);
            l.dot = dot.dot;
            l.wordBox = dot.word;
            l.centred = false;
        }
        k.lamp = l;
    }

    if (state.editing) k.removeMark = QRectF(W - 16, 2, 10, 18);
    k.breathe(face, state);
    return k;
}

void RecallTileLook::breathe(const RecallFace& face, const RecallTileState& state) {
    if (!face.pulse || state.editing) return;
    frame = Plate::withAlpha(frame, state.pulsePhase);
    if (lamp && state.flashLevel <= brightFlash) lamp->colour = Plate::withAlpha(lamp->colour, state.pulsePhase);
}

std::unique_ptr<RecallTileText> RecallTileLook::titleText() const {
    return std::make_unique<RecallTileText>(
        title, titleFont, titleBox.width(),
        truncated ? RecallTileText::Break::truncateTail : RecallTileText::Break::wrap, Qt::AlignHCenter);
}

std::unique_ptr<RecallTileText> RecallTileLook::lampText() const {
    if (!lamp) return nullptr;
    return std::make_unique<RecallTileText>(lamp->word, lamp->font, lamp->wordBox.width(),
                                            RecallTileText::Break::truncateTail,
                                            lamp->centred ? Qt::AlignHCenter : Qt::AlignLeft);
}
