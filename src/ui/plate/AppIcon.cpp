/*
 * Keeps one drawing as a list of shapes in 256-unit coordinates and renders it in two ways:
 * image() paints it with QPainter at a given pixel size, and svg() writes it out as elements. Both
 * walk the same list in the same order, so a changed shape shows in both. A new Kind needs a case
 * in each of the two switches, and a change to pens or fills in image() has its counterpart in
 * paint().
 */
#include "ui/plate/AppIcon.h"

#include "ui/plate/Plate.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <charconv>
#include <cstdint>

namespace AppIcon {

namespace {

// The drawing on a 256-unit square, as a list of strokes and fills.
enum class Kind { panel, line, path, disc };

// One step of the drawing. The kind decides how points is read: a line has its two ends there, a
// path its corners in order. A width above 0 makes the shape an outline with no fill, whatever its
// kind.
struct Shape {
    Kind kind;
    std::vector<QPointF> points;  // panel: its corner and size; disc: its centre and (radius, 0)
    std::uint32_t rgb;
    double alpha;
    double width;  // stroke width; 0: filled
};

// Night plate colours: ground, grid, frame line, ink, go.
constexpr std::uint32_t kGround = 0x0A1220;
constexpr std::uint32_t kGrid = 0x5A8CBE;
constexpr std::uint32_t kFrame = 0x3E6A94;
constexpr std::uint32_t kInk = 0xD7E8F4;
constexpr std::uint32_t kGo = 0x57D693;
// The corner radius, in drawing units, for the filled panel and its outline alike, so that the two
// edges coincide.
constexpr double kCorner = 44;

// The list is built once, on the first call. Its order is the painting order: a later shape covers
// an earlier one, so the ground must come first and the frame after the grid.
const std::vector<Shape>& drawing() {
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> s;
        s.push_back({Kind::panel, {{12, 12}, {232, 232}}, kGround, 1.0, 0});
        // Runs over 44, 72, 100 and on to 212, which gives seven lines each way. They end at 20
        // and 236, inside the panel's edges at 12 and 244.
        for (int at = 44; at <= 212; at += 28) {
            s.push_back({Kind::line, {{double(at), 20}, {double(at), 236}}, kGrid, 0.28, 3});
            s.push_back({Kind::line, {{20, double(at)}, {236, double(at)}}, kGrid, 0.28, 3});
        }
        // The same rectangle again, now stroked. A stroke of 8 lies half on each side of the edge,
        // from 8 to 16 on the left, and so stays within the 256 units.
        s.push_back({Kind::panel, {{12, 12}, {232, 232}}, kFrame, 1.0, 8});
        s.push_back({Kind::line, {{60, 76}, {196, 76}}, kInk, 1.0, 16});
        s.push_back({Kind::line, {{60, 180}, {196, 180}}, kInk, 1.0, 16});
        s.push_back({Kind::disc, {{80, 128}, {20, 0}}, kGo, 1.0, 0});
        s.push_back({Kind::line, {{112, 128}, {188, 128}}, kGo, 1.0, 16});
        s.push_back({Kind::path, {{160, 100}, {192, 128}, {160, 156}}, kGo, 1.0, 16});
        return s;
    }();
    return shapes;
}

QColor colourOf(const Shape& s) { return Plate::srgbHex(s.rgb, s.alpha); }

// std::to_chars writes the shortest form that reads back as the same value and ignores the locale:
// 44 becomes "44" and 0.28 stays "0.28". A decimal comma would break the SVG's attributes.
std::string number(double v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// Takes four bits at a time from the top, with shifts 20, 16 and down to 0, so leading zeros are
// kept: 0x0A1220 gives "#0a1220". The buffer has no terminator, hence the explicit length of 7.
std::string hex(std::uint32_t rgb) {
    char buf[8];
    const char* digits = "0123456789abcdef";
    buf[0] = '#';
    for (int i = 0; i < 6; ++i) buf[1 + i] = digits[(rgb >> (20 - 4 * i)) & 0xF];
    return std::string(buf, 7);
}

// The result begins with a blank, so it can follow an element's last attribute directly.
std::string paint(const Shape& s) {
    std::string out = s.width > 0 ? " fill=\"none\" stroke=\"" + hex(s.rgb) + "\" stroke-width=\"" + number(s.width) +
                                        "\" stroke-linecap=\"round\" stroke-linejoin=\"round\""
                                  : " fill=\"" + hex(s.rgb) + "\"";
    // Opacity is written only below 1, since 1 is the SVG default.
    if (s.alpha < 1.0) out += (s.width > 0 ? " stroke-opacity=\"" : " fill-opacity=\"") + number(s.alpha) + "\"";
    return out;
}

}  // namespace

const std::vector<int>& sizes() {
    static const std::vector<int> list{16, 24, 32, 48, 64, 128, 256};
    return list;
}

QImage image(int pixels) {
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, and the drawing leaves the corners untouched.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale applies to pen widths too: at 16 pixels the factor is 0.0625, and a stroke of 16
    // units comes out one pixel wide.
    p.scale(pixels / 256.0, pixels / 256.0);
    for (const Shape& s : drawing()) {
        // Round caps and joins match the stroke-linecap and stroke-linejoin that paint() writes.
        QPen pen(colourOf(s), s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(s.width > 0 ? pen : QPen(Qt::NoPen));
        p.setBrush(s.width > 0 ? QBrush(Qt::NoBrush) : QBrush(colourOf(s)));
        switch (s.kind) {
            case Kind::panel:
                p.drawRoundedRect(QRectF(s.points[0], QSizeF(s.points[1].x(), s.points[1].y())), kCorner, kCorner);
                break;
            case Kind::line:
                p.drawLine(s.points[0], s.points[1]);
                break;
            case Kind::path:
                p.drawPolyline(s.points.data(), static_cast<int>(s.points.size()));
                break;
            case Kind::disc:
                p.drawEllipse(s.points[0], s.points[1].x(), s.points[1].x());
                break;
        }
    }
    return out;
}

// Each size is drawn anew instead of scaled from one bitmap. QPixmap needs a QGuiApplication to
// exist by then.
QIcon icon() {
    QIcon out;
    for (int pixels : sizes()) out.addPixmap(QPixmap::fromImage(image(pixels)));
    return out;
}

std::string svg() {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                      "<title>Parlane</title>\n";
    for (const Shape& s : drawing()) {
        const auto& pt = s.points;
        switch (s.kind) {
            case Kind::panel:
                out += "<rect x=\"" + number(pt[0].x()) + "\" y=\"" + number(pt[0].y()) + "\" width=\"" +
                       number(pt[1].x()) + "\" height=\"" + number(pt[1].y()) + "\" rx=\"" + number(kCorner) +
                       "\" ry=\"" + number(kCorner) + "\"" + paint(s) + "/>\n";
                break;
            case Kind::line:
                out += "<line x1=\"" + number(pt[0].x()) + "\" y1=\"" + number(pt[0].y()) + "\" x2=\"" +
                       number(pt[1].x()) + "\" y2=\"" + number(pt[1].y()) + "\"" + paint(s) + "/>\n";
                break;
            case Kind::path: {
                std::string points;
                // The arrow head comes out as "160,100 192,128 160,156", with a blank before each
                // pair but the first.
                for (const auto& p : pt) points += (points.empty() ? "" : " ") + number(p.x()) + "," + number(p.y());
                out += "<polyline points=\"" + points + "\"" + paint(s) + "/>\n";
                break;
            }
            case Kind::disc:
                out += "<circle cx=\"" + number(pt[0].x()) + "\" cy=\"" + number(pt[0].y()) + "\" r=\"" +
                       number(pt[1].x()) + "\"" + paint(s) + "/>\n";
                break;
        }
    }
    return out + "</svg>\n";
}

}  // namespace AppIcon
