#pragma once
// A cell of the GPIO window's relays table saying whether a relay's
// circuit is made: the contact symbol and "CLOSED" in ink, or "open" in
// faint ink; "—" in faint ink until the relay has been read.
#include <QWidget>

#include <optional>
#include <string>

class GPIOCircuitCellView : public QWidget {
    Q_OBJECT
public:
    explicit GPIOCircuitCellView(QWidget* parent = nullptr);

    const std::optional<bool>& closed() const { return closed_; }
    // Redraws only when the value changes (absent and present differ).
    void setClosed(std::optional<bool> closed);

    // "CLOSED", "open", or nothing while the state is unknown.
    static std::optional<std::string> word(const std::optional<bool>& closed);
    // Where the word starts: the 4-point margin, the symbol and an 8-point gap.
    static double wordX();
    // The left margin of the symbol (and of "—").
    static constexpr double margin = 4;

    // Redraws asked for since the cell was made.
    int redrawsAsked = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<bool> closed_;
};
