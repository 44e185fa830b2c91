#pragma once
// A sheet, an alert or a dialog of the program keeps the windows it stands
// over from being used, as the toolkit's modality would, with one exception:
// the gate, the operator's safety control, acts whatever is open.
//
// The toolkit's own modality cannot make that exception: it drops every
// click on a window under a modal one before any part of the program sees
// it, and its shortcut matching skips that window's menu bar, so the gate's
// button, its menu items and its keys were out of reach exactly while the
// operator worked in a sheet. So each dialog keeps its modality as the
// program's word (windowModality(): window-modal sheets, application-modal
// dialogs run with exec()), its platform window is told it is modeless just
// before it shows, and this filter keeps every input from the windows the
// toolkit would have blocked, by the toolkit's rule, except what is aimed at
// a control that `passes` names (the gate's button and the menu bar, whose
// other items the menu itself refuses under a sheet) and the gate's keys.
//
// The keyboard stays with the topmost sheet, as the toolkit's modality would
// keep it: the window system gives the keyboard to whatever window is
// clicked, the window under a sheet included (its platform window is
// modeless, and the gate's button must take the click), and the keys typed
// there would all be dropped here. So a window under a sheet that becomes
// the active one hands the keyboard back at once to the sheet over it, and
// so does the window the desktop falls back to when an alert over a sheet
// closes. A menu opened on the window keeps it until the menu closes.
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

class SheetShade : public QObject {
public:
    explicit SheetShade(std::function<bool(const QWidget*)> passes);

    // The window is under a modal window of the program.
    bool shaded(const QWidget* top) const;

    // The window the keyboard belongs to while `top` is shaded: the topmost
    // modal window over it (one that nothing shades itself, the latest shown
    // first); none when `top` is not shaded.
    QWidget* keyHolder(const QWidget* top) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteShown(QWidget* top);
    QWidget* topOf(QObject* watched) const;
    bool dropped(QObject* watched, QEvent* event);
    // Whether the modal window `modal`, on screen, shades `top`.
    static bool shades(const QWidget* modal, const QWidget* top);
    // The keyboard back to the key holder of the active window, on the next
    // turn (once the event that moved it is handled), unless a menu is open.
    void settleKeyboardLater();
    void settleKeyboard();

    std::function<bool(const QWidget*)> passes_;
    std::vector<QPointer<QWidget>> shown_;  // the windows on screen, the latest first
    bool pressPassed_ = false;              // a press went to a control that passes, until its release
    bool settleQueued_ = false;
};
