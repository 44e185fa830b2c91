#pragma once
// The marks a text leaves on the screen: its ink (the pixels that stand
// apart from the ground, as xdesk::inkIn counts them) split into the
// separate marks a reader sees, and the shapes a test looks for among them:
// a plus, and the hollow box a font draws for a character it lacks.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <vector>

namespace inkmarks {

inline bool inked(const QImage& picture, int x, int y, QColor ground) {
    const QColor c = picture.pixelColor(x, y);
    return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
               std::abs(c.blue() - ground.blue()) >
           96;
}

// The marks of the ink inside `area`: each a set of ink pixels touching one
// another (corners too), given as its bounding rectangle in the picture.
inline std::vector<QRect> marks(const QImage& picture, const QRect& area, QColor ground) {
    const QRect inside = area.intersected(picture.rect());
    std::vector<char> seen(std::size_t(inside.width() * inside.height()), 0);
    const auto at = [&](int x, int y) -> char& {
        return seen[std::size_t((y - inside.top()) * inside.width() + (x - inside.left()))];
    };
    std::vector<QRect> out;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (at(x, y) || !inked(picture, x, y, ground)) continue;
            QRect box(x, y, 1, 1);
            std::vector<QPoint> todo{{x, y}};
            at(x, y) = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (!inside.contains(q) || at(q.x(), q.y()) || !inked(picture, q.x(), q.y(), ground)) continue;
                        at(q.x(), q.y()) = 1;
                        todo.push_back(q);
                    }
            }
            out.push_back(box);
        }
    return out;
}

// Whether the mark in `box` is a plus: about as wide as tall, a stroke
// across its whole width in its middle third and one down its whole height
// in its middle third, and nothing in its four corners (the thirds beside
// both strokes). A box, a letter or a dot is not.
inline bool plusShaped(const QImage& picture, const QRect& box, QColor ground) {
    const int w = box.width();
    const int h = box.height();
    if (w < 5 || h < 5 || std::abs(w - h) > std::max(1, std::min(w, h) / 4)) return false;
    const auto ink = [&](int x, int y) { return inked(picture, box.left() + x, box.top() + y, ground); };
    bool across = false;
    for (int y = h / 3; y < h - h / 3 && !across; ++y) {
        bool whole = true;
        for (int x = 0; x < w && whole; ++x) whole = ink(x, y);
        across = whole;
    }
    bool down = false;
    for (int x = w / 3; x < w - w / 3 && !down; ++x) {
        bool whole = true;
        for (int y = 0; y < h && whole; ++y) whole = ink(x, y);
        down = whole;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool corner = (x < w / 3 || x >= w - w / 3) && (y < h / 3 || y >= h - h / 3);
            if (corner && ink(x, y)) return false;
        }
    return across && down;
}

// Whether the mark in `box` is a hollow box: ink in three of its corners at
// least (at the smallest scale one corner of a missing-glyph box may be too
// faint) and along most of its four sides. Round letters (o, O, 0) leave
// their corners empty.
inline bool boxShaped(const QImage& picture, const QRect& box, QColor ground) {
    const int w = box.width();
    const int h = box.height();
    if (w < 4 || h < 6) return false;
    const auto ink = [&](int x, int y) { return inked(picture, box.left() + x, box.top() + y, ground); };
    if (ink(0, 0) + ink(w - 1, 0) + ink(0, h - 1) + ink(w - 1, h - 1) < 3) return false;
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = 0; x < w; ++x) top += ink(x, 0), bottom += ink(x, h - 1);
    for (int y = 0; y < h; ++y) left += ink(0, y), right += ink(w - 1, y);
    return 5 * std::min(top, bottom) >= 4 * w && 5 * std::min(left, right) >= 4 * h;
}

}  // namespace inkmarks
