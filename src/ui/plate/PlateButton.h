#pragma once
// The text button of every window: flat, its background, border and
// upper-case title restyled from the plate palette whenever one of its
// properties changes, in three kinds (normal, prominent, quiet) and an
// optional on/off toggle look. The caller's text stays the button's text();
// what is drawn is that text upper-cased (labelText()).
//
// Its action is QAbstractButton::clicked. It is restyled at creation and on
// every change below, not on a change of plate mode: windows are rebuilt
// for that.
#include "ui/plate/PlateButtonLook.h"
#include "ui/plate/PressDimming.h"

#include <QFont>
#include <QPushButton>
#include <QRectF>

#include <optional>

class QPainter;

class PlateButton : public QPushButton {
    Q_OBJECT
public:
    using Kind = PlateButtonKind;

    explicit PlateButton(const QString& title, Kind kind = Kind::normal, QWidget* parent = nullptr);

    Kind kind() const { return state_.kind; }
    void setKind(Kind kind);
    std::optional<QColor> stateTint() const { return state_.stateTint; }
    void setStateTint(std::optional<QColor> tint);
    // Takes effect at the next restyle.
    bool isToggle() const { return state_.isToggle; }
    void setIsToggle(bool toggle) { state_.isToggle = toggle; }
    bool toggledOn() const { return state_.toggledOn; }
    void setToggledOn(bool on);
    std::optional<double> titleSize() const { return state_.titleSize; }
    void setTitleSize(std::optional<double> points);

    // A new title: shown upper-cased.
    void setLabel(const QString& title);
    const QString& labelText() const { return labelText_; }
    // Applies the look of the current kind and state.
    void refresh();
    const PlateButtonLook& look() const { return look_; }
    bool hovering() const { return state_.hovering; }

    // The opacity the button is drawn at: 0.35 while disabled, dimmed while
    // pressed.
    double alpha() const { return dimming_.alpha; }
    void setAlpha(double alpha);
    double restingAlpha() const { return dimming_.restingAlpha; }
    bool pressed() const { return dimming_.pressed; }
    void highlight(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The title's face for a look.
    static QFont titleFont(const PlateButtonLook& look);
    // A button's drawing into a rectangle at an opacity: a widget's as much
    // as a table cell's that draws the button itself.
    static void paint(QPainter& painter, const QRectF& bounds, const PlateButtonLook& look, const QFont& titleFont,
                      const QString& labelText, double alpha);

protected:
    // The kind whose look is drawn (a chip is always a normal toggle).
    virtual Kind lookKind() const { return state_.kind; }
    // The drawn title, without touching text().
    void setLabelText(const QString& upperCased);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool on);

    PlateButtonState state_;
    QString labelText_;
    PlateButtonLook look_;
    QFont titleFont_;
    PressDimming dimming_;
};
