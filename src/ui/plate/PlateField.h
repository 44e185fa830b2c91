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

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void hideOwnPlaceholder();

    std::optional<QString> stashed_;
};
