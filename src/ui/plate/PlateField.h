#pragma once
// The kit's text field. Its placeholder is drawn by the field itself, in
// italic mono and the muted ink, only while the field is empty and not
// being edited; while it is edited the placeholder is put aside and comes
// back when editing ends. A suggested value shown in the field is cleared
// when the field takes the focus.
#include <QLineEdit>

#include <optional>

class PlateField : public QLineEdit {
    Q_OBJECT
public:
    explicit PlateField(const QString& text = QString(), QWidget* parent = nullptr);

    // The table column the field edits, for the shared cell-edit handlers.
    std::optional<QString> columnID;
    // A value shown in the field that is not the operator's own: it goes as
    // soon as the field takes the focus (only when the text is exactly it).
    std::optional<QString> suggestedValue;

    // The placeholder put aside while the field is being edited.
    std::optional<QString> stashedPlaceholder() const { return stashed_; }
    // A field that elides, when its text is wider than it and it is not
    // being edited, shows the text cut with "…" and its whole text as its
    // tool tip; being edited, it scrolls its whole text as any field does.
    void setElidesWhenCut(bool elides);
    // The text as the field shows it now.
    QString shownText() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void hideOwnPlaceholder();
    // Where the text stands: QLineEdit's own inset inside the margins.
    QRectF textRect() const;
    bool showsCut() const;
    bool elidesWhenCut_ = false;

    std::optional<QString> stashed_;
};
