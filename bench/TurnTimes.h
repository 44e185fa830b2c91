#pragma once
// Where a turn of the event loop spends its time, by what the loop handed
// out: the program's own queued steps, widgets shown or hidden, dressed in
// their style, laid out, drawn, deleted. Each kind counts its own time
// without the events of these kinds it sends in turn (a show that lays out
// a view gives the layout its share); what no such event holds (the window
// system's events read, work outside any event) is the rest.
#include <QApplication>
#include <QThread>
#include <QEvent>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace turntimes {

enum Kind { step, showHide, polish, layout, paint, deletion, kinds };
inline const char* kindName(int k) {
    static const char* names[] = {"step", "show/hide", "polish", "layout", "paint", "delete"};
    return names[k];
}

inline int kindOf(QEvent::Type type) {
    switch (type) {
        case QEvent::MetaCall:
            return step;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            return showHide;
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::StyleChange:
            return polish;
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
            return layout;
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Expose:
            return paint;
        case QEvent::DeferredDelete:
            return deletion;
        default:
            return -1;
    }
}

using Clock = std::chrono::steady_clock;

// One turn: how long, and its share by kind (the rest is what is left).
struct Turn {
    std::string label;
    double ms = 0;
    std::array<double, kinds> by{};
};

inline void print(const Turn& t) {
    double counted = 0;
    std::string parts;
    for (int k = 0; k < kinds; ++k) {
        counted += t.by[std::size_t(k)];
        if (t.by[std::size_t(k)] >= 0.05) {
            char one[48];
            std::snprintf(one, sizeof one, "  %s %.1f", kindName(k), t.by[std::size_t(k)]);
            parts += one;
        }
    }
    std::printf("    %-26s %7.2f ms  =%s  rest %.1f\n", t.label.c_str(), t.ms, parts.c_str(),
                std::max(0.0, t.ms - counted));
}

// The application, timing the events of the turn being recorded.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    // The turn the events from now on count in; none: not timed.
    void record(Turn* turn) {
        recording = turn;
        nested_ = 0;
    }

    bool notify(QObject* receiver, QEvent* event) override {
        // Only the main thread's turns are timed: the background queue's
        // threads deliver their own events here too, while the main thread
        // may be growing the list of turns.
        const bool mainThread = QThread::currentThread() == thread();
        const int kind = recording && mainThread ? kindOf(event->type()) : -1;
        if (kind < 0) return QApplication::notify(receiver, event);
        Turn* turn = recording;
        const double outerNested = nested_;
        nested_ = 0;
        const auto t0 = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        turn->by[std::size_t(kind)] += ms - nested_;
        nested_ = outerNested + ms;
        return done;
    }

private:
    Turn* recording = nullptr;
    double nested_ = 0;  // what the events sent inside the one being timed took
};

}  // namespace turntimes
