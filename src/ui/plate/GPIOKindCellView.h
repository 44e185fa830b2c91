#pragma once
// A table cell holding one on/off chip and a short note beside it: a GPIO
// box's kind in the device table, an input's or relay's Monitor switch and
// a relay's contact in the GPIO window. The owner sets the chip's title,
// state, tag and tool tip and, where it needs one, the note; the cell keeps
// nothing of its own, so a reused cell shows whatever was set last.
//
// A click on the chip flips it and then calls the action with the chip's
// tag and its new state.
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class ElidingLabel;
class PlateCheck;

class GPIOKindCellView : public QWidget {
    Q_OBJECT
public:
    // The chip's tag and its state after the click.
    using Action = std::function<void(int tag, bool on)>;

    static constexpr double defaultWidth = 96;
    // The chip's place: this far in from the cell's left edge; the note
    // starts noteGap after the chip and ends noteInset before the right edge.
    static constexpr double chipInset = 2;
    static constexpr double noteGap = 8;
    static constexpr double noteInset = 2;
    // The chip's object name, for a receiver that finds it by name.
    static constexpr const char* chipName = "gpiokind";

    // No action: a click only flips the chip.
    explicit GPIOKindCellView(Action action = {}, double width = defaultWidth, QWidget* parent = nullptr);

    // The chip's width for a width asked for: widened in the large layout.
    static double chipWidth(double width);
    // The note's font: mono regular 9.5.
    static QFont noteFont();

    PlateCheck* chip() const { return chip_; }
    ElidingLabel* note() const { return note_; }

    // The chip's title, shown upper-cased.
    void setLabel(const QString& title);
    QString label() const;
    bool on() const;
    // Sends no action.
    void setOn(bool on);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The chip's tool tip, shown as written (never read as markup).
    void setTip(const QString& tip);
    // The note's text, plain, cut at the tail when it does not fit.
    void setNote(const QString& text);
    QString noteText() const;

private:
    PlateCheck* chip_;
    ElidingLabel* note_;
    Action action_;
    int tag_ = 0;
};
