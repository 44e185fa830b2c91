#pragma once
// The house sheet: the program's one way to put a message or a yes/no
// question in front of the operator, window-modal on the main window.
//
// The sheet only reports what the operator pressed; whoever made it closes
// it with finish(). It never closes itself: Escape and the window's close
// request act as Cancel on a question and do nothing on a message, Return
// presses the confirm button (or OK).
//
// It is drawn in the plate look: the ground and grid, a caption, the
// message, a faint note, and the kit's buttons, the confirm button of a
// question tinted in the alarm colour.
#include "shell/HouseSheetPlan.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;

class HouseSheet : public QDialog {
public:
    struct Content {
        std::string caption;
        std::string message;
        std::optional<std::string> note;
        std::optional<std::string> confirmTitle;  // nothing: a message with OK
    };

    HouseSheet(QWidget* parent, const Content& content, std::function<void()> onCancel,
               std::function<void()> onConfirm);
    ~HouseSheet() override;

    bool isQuestion() const { return question_; }
    // Closes the sheet for good; it is deleted once control returns to the
    // event loop.
    void finish();
    // Called when the sheet is destroyed without finish() (its window went
    // away under it).
    std::function<void()> onGone;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // Escape's own path in QDialog; routed like the Escape key.
    void reject() override;
    void accept() override;

private:
    void press(HouseSheetPlan::Press what);
    bool question_;
    bool finished_ = false;
    std::function<void()> onCancel_;
    std::function<void()> onConfirm_;
};
