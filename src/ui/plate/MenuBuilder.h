#pragma once
// Fills a menu each time it is about to open, through a closure that
// removes the old entries and adds the current ones. The menu does not keep
// the builder alive: whoever makes it keeps it, and a builder gone stops
// filling.
#include <QObject>

#include <functional>

class QMenu;

class MenuBuilder : public QObject {
    Q_OBJECT
public:
    explicit MenuBuilder(std::function<void(QMenu*)> build, QObject* parent = nullptr);

    // Fills `menu` from now on, every time it is about to show.
    void attach(QMenu* menu);
    void menuNeedsUpdate(QMenu* menu);

private:
    std::function<void(QMenu*)> build_;
};
