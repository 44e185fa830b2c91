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
    // The lamp's reserve grows as its row does at the larger text scales.
    const QRectF lampRow = RecallTileView::lampRow(bounds);
    k.lampReserve =
        face.word.empty() ? 0 : std::max(H / 5, 10.0) + lampRow.height() - 1.6 * RecallTileView::lampWordSize(H);
    // The title is laid out for its band even while a bright flash leaves
    // the band out, so it does not jump as the flash fades.
    const bool banded = k.bar.has_value();
    // A band runs down to the lamp row (or the plate's foot), and the title
    // stays inside it: a white title below its band vanishes on the day
    // plate. Without a band the title's room ends above the lamp's reserve.
    const double bandFoot = (face.word.empty() ? k.plate.bottom() : lampRow.top()) - 1;
    const double titleFoot = banded ? bandFoot : H - k.lampReserve - 2;
    const double width = W - 10;
    // One line of the title at its smallest size.
    const double line = RecallTileText(QStringLiteral("M"), Plate::capsAttributes(8, Qt::black).font, width,
                                       RecallTileText::Break::wrap, Qt::AlignHCenter)
                            .height();

    if (face.glyph && !face.glyph->empty()) {
        Glyph g;
        g.text = QString::fromStdString(*face.glyph);
        // The glyph is a picture, sized by the tile alone: the text scale
        // does not reach it. It gives way to the title, which names the
        // button: smaller, down to 12, while one line of the title would not
        // fit below it, and left out when not even that leaves the room.
        g.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        double size = std::clamp(H / 3.2, 12.0, 30.0);
        auto measure = [&] {
            g.font.setPointSizeF(Plate::qtPoints(size));
            const QFontMetricsF m(g.font);
            const QSizeF measured = m.size(Qt::TextSingleLine, g.text);
            g.box = QRectF(bounds.center().x() - measured.width() / 2, y + 2, measured.width(), measured.height());
            // What follows starts below its ink, not below the room its
            // font keeps for letters that reach under the line.
            const QRectF ink = m.tightBoundingRect(g.text);
            g.ink = ink.isEmpty() ? g.box : ink.translated(g.box.left(), g.box.top() + m.ascent());
        };
        measure();
        const auto fits = [&] { return g.ink.bottom() + 2 + line <= titleFoot; };
        while (!fits() && size > 12) {
            size = std::max(size - 0.5, 12.0);
            measure();
        }
        if (fits()) {
            g.colour = bright ? Plate::ground() : k.bar ? *k.bar : k.text;
            y = g.ink.bottom() + 2;
            k.glyph = g;
        }
    }

    k.title = titleOf(face);
    k.titleStart = std::clamp(H / 4.5, 9.0, 14.0);
    k.bandMargin = std::clamp(H / 18, 3.0, 8.0);
    // The band starts below the glyph: drawn in the bar's colour, a glyph
    // under the band would vanish into it.
    const double bandTop = k.glyph ? y : k.plate.top() + 1;
    double roomTop = y;
    double room = std::max(H - k.lampReserve - y - 2, 12.0);
    double pad = k.bandMargin;
    if (banded) {
        // The margins give way before the title's one line does.
        pad = std::clamp((bandFoot - bandTop - line) / 2, 0.0, k.bandMargin);
        roomTop = std::max(y, bandTop + pad);
        room = std::max(bandFoot - pad - roomTop, 0.0);
    }
    const auto fit = RecallTileView::titleFit(k.title, width, room, k.titleStart);
    k.titleSize = fit.size;
    k.truncated = face.lines.size() >= 2 || fit.truncated;
    k.titleFont = Plate::capsAttributes(fit.size, k.text).font;
    const double h = std::min(room, fit.height);
    k.titleHeight = h;
    k.titleBox = QRectF(5, roomTop + std::max((room - h) / 2, 0.0), width, h);
    k.titleInk = k.text;

    if (banded && !bright) {
        const double B = RecallTileView::bandHeight(k.titleStart, h, pad);
        const double top = std::max(k.titleBox.center().y() - B / 2, bandTop);
        const double bottom = std::min(top + B, bandFoot);
        k.band = QRectF(k.plate.left() + 1, top, k.plate.width() - 2, std::max(bottom - top, 0.0));
        k.titleInk = RecallTileView::inkOn(*k.bar);
    }

    if (!face.word.empty()) {
        Lamp l;
        l.word = QString::fromStdString(face.word).toUpper();
        l.row = lampRow;
        // A long word ("STUDIO A OFFLINE") is set smaller, down to 8, before
        // its tail is cut; its line keeps the middle of the lamp row.
        const double start = RecallTileView::lampWordSize(H);
        l.size = RecallTileView::lampWordFit(l.word, l.row.width(), start, face.pulse);
        // Breathing only changes alphas: breathe() sets them.
        l.colour = bright ? Plate::ground() : tint;
        l.font = Plate::capsAttributes(l.size, l.colour, 1.2).font;
        const double drop = (QFontMetricsF(Plate::capsAttributes(start, Qt::black, 1.2).font).height() -
                             QFontMetricsF(l.font).height()) /
                            2;
        const QRectF row = l.row.translated(0, std::max(drop, 0.0));
        l.wordBox = row;
        if (face.pulse) {
            const QFontMetricsF m(l.font);
            const auto dot =
                RecallTileView::tallyDot(row, m.horizontalAdvance(l.word), m.ascent(), m.capHeight(), l.size);
            l.dot = dot.dot;
            l.wordBox = dot.word;
            l.centred = false;
        }
        k.lamp = l;
    }

    if (state.editing) {
        k.removeMark = QRectF(W - 16, 2, 10, 18);
        // The alarm's red vanishes on a red band: over a band the mark
        // takes the band's own ink.
        k.removeInk = k.band && k.band->intersects(*k.removeMark) ? RecallTileView::inkOn(*k.bar) : Plate::alarm();
    }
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
