#pragma once
// The report of one interface (what was heard there, what the program sent
// there) in a pop-up under the row it was asked from. The pop-up closes when
// the operator clicks elsewhere and reads its evidence afresh every second
// while it is open; at most one is open, and its timer stops as soon as it
// closes or another report replaces it. Main thread.
#include "model/WireReport.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

class WireDetailPopup : public QFrame {
public:
    // Fresh evidence for the report at each call; none once the interface's
    // owner is gone, which ends the refreshing.
    using Source = std::function<std::optional<WireReport::Input>()>;

    // `anchor` gives the pop-up its window (and so its look); may be null.
    WireDetailPopup(Source source, QWidget* anchor);
    ~WireDetailPopup() override;

    // One refresh: the report read again and its text replaced when it
    // differs. The timer stops when the pop-up is no longer shown or its
    // source has nothing more to give. Called by the timer every second.
    void tick();
    // Shows the pop-up just under the anchor (or where it is when none).
    void presentUnder(QWidget* anchor);

    QLabel* body() const { return body_; }
    QTimer* timer() const { return timer_; }
    // Times the body's text was replaced.
    int writes() const { return writes_; }

    // Milliseconds between refreshes.
    static constexpr int tickMs = 1000;
    // Width of the report's text in points before the text scale.
    static constexpr double preferredWidth = 420;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Source source_;
    QLabel* body_ = nullptr;
    QTimer* timer_ = nullptr;
    int writes_ = 0;
    void setReport(const QString& text);
};

// The one report the page keeps open.
class WireDetail {
public:
    WireDetail() = default;
    ~WireDetail();
    WireDetail(const WireDetail&) = delete;
    WireDetail& operator=(const WireDetail&) = delete;

    // Opens a report under the anchor and starts its timer; the report open
    // before is closed and its timer stopped at once.
    WireDetailPopup* present(WireDetailPopup::Source source, QWidget* anchor);
    // The report last opened, kept (hidden once closed) until another
    // replaces it, and its timer.
    WireDetailPopup* popup() const { return popup_; }
    QTimer* timer() const;
    // Closes the open report, if any; it stays remembered.
    void close();

private:
    QPointer<WireDetailPopup> popup_;
};
