#pragma once
// A view that never takes a click: whatever it draws over a window (a
// border, a glow), every control beneath it stays usable.
#include <QWidget>

class PassThroughView : public QWidget {
    Q_OBJECT
public:
    explicit PassThroughView(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
