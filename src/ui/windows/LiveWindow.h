#pragma once
// A live window of its own beside the main window (a Universe window, the
// GPIO window): titled, closable and minimisable, on the house ground of
// the moment. Its closing is its controller's to handle.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class LiveWindow : public QWidget {
public:
    LiveWindow(const char* objectName, const QString& title);
    std::function<void()> onClosing;

    // Stops the window's tick, if any, and starts a new one every interval
    // that runs `tick` while its owner lives: the tick holds it weakly.
    template <class Owner>
    void restartTick(QPointer<QTimer>& timer, int intervalMs, const std::shared_ptr<Owner>& owner,
                     void (Owner::*tick)()) {
        stopTick(timer);
        timer = new QTimer(this);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [weak = std::weak_ptr<Owner>(owner), tick] {
            if (auto self = weak.lock()) (self.get()->*tick)();
        });
        timer->start();
    }
    static void stopTick(QPointer<QTimer>& timer);

protected:
    void closeEvent(QCloseEvent* event) override;
};
