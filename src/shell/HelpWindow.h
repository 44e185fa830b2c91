#pragma once
// The quick reference: one window of styled text in the plate's look,
// built from HelpContent when it is made. Its references are links the
// window does not follow itself: each goes to whoever made the window (the
// desktop's browser, through the application object).
//
// The window is kept when closed: shown again, it has the same text,
// scrolled where it was left. It takes the plate's colours of the moment it
// is made; a new plate mode needs a new window.
#include <QWidget>

#include <functional>

class QTextBrowser;
class QUrl;

class HelpWindow : public QWidget {
public:
    static constexpr int width = 760;
    static constexpr int height = 720;
    // The text's distance from the view's edges, in points.
    static constexpr int insetX = 26;
    static constexpr int insetY = 22;

    explicit HelpWindow(std::function<void(const QUrl&)> openLink);

    QTextBrowser* text() const { return text_; }
    // Shows the window in front and gives it the keyboard.
    void bringForward();

private:
    void fill();

    QTextBrowser* text_;
    std::function<void(const QUrl&)> openLink_;
};
