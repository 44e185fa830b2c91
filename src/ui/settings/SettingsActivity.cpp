// The network page's rows as the wire finds them: every second while the
// Settings tab is on screen, the chips' activity dots, the rows' activity
// labels and the default-route line are brought up to date from one reading
// of the listeners' and senders' evidence; a click on a row's label (either
// button) or a right-click on one of its chips opens that interface's
// report. The decisions are IfaceActivity's; this only reads the rows and
// writes what came back, and only what changed.
#include "ui/settings/SettingsPage.h"

#include "net/TxLedger.h"
#include "ui/plate/PlateCheck.h"
#include "ui/settings/IfaceActivityLabel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace {

// A press of either button on an activity label opens its interface's
// report; the right button's context menu is taken with it, so nothing
// beneath offers one.
class WireDetailOpener : public QObject {
public:
    WireDetailOpener(QLabel* label, std::function<void(QLabel*)> open)
        : QObject(label), label_(label), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != label_) return false;
        if (event->type() == QEvent::ContextMenu) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress) return false;
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton) return false;
        open_(label_);
        return true;
    }

private:
    QLabel* label_;
    std::function<void(QLabel*)> open_;
};

std::optional<IfaceActivity::RowSwitches> activitySwitchesOf(const std::vector<SettingsPage::IfaceRowChecks>& rows,
                                                             const std::string& iface) {
    for (const auto& row : rows) {
        if (row.name != iface) continue;
        const auto chips = row.chips();
        IfaceActivity::RowSwitches s;
        s.ifaceOn = chips.on;
        s.rxOn = chips.rx;
        s.txOn = chips.tx;
        return s;
    }
    return std::nullopt;
}

}  // namespace

void SettingsPage::bindWireDetail(QLabel* activity, const IfaceRowChecks& checks) {
    activity->installEventFilter(new WireDetailOpener(activity, [this, alive = lifetime()](QLabel* label) {
        if (!alive.expired()) showWireDetail(label);
    }));
    const std::string name = checks.name;
    std::vector<QPointer<PlateCheck>> chips{checks.on};
    chips.insert(chips.end(), checks.rx.begin(), checks.rx.end());
    chips.insert(chips.end(), checks.tx.begin(), checks.tx.end());
    for (const auto& chip : chips) {
        if (!chip) continue;
        chip->onSecondaryClick = [this, alive = lifetime(), name, anchor = chip] {
            if (!alive.expired() && anchor) presentWireDetail(name, anchor);
        };
    }
}

void SettingsPage::refreshIfaceActivity() {
    if (!settingsTabShown() || ifaceActivity.empty() || !settingsView || settingsView->isHidden()) return;
    // One reading of each for every row: the copies are taken under their
    // owners' locks, so the whole page shows one moment.
    refreshIfaceActivity(IfaceActivity::Evidence{platform::monoNow(), dmxRx.presence(), TxLedger::shared().snapshot()});
}

void SettingsPage::refreshIfaceActivity(const IfaceActivity::Evidence& evidence) {
    refreshBeaconWireLabel();

    std::vector<IfaceActivity::Row> rows;
    rows.reserve(ifaceActivity.size());
    for (const auto& [name, label] : ifaceActivity)
        if (label) rows.push_back({name, activitySwitchesOf(ifaceChecks, name), IfaceActivityLabel::shown(label)});
    std::optional<std::string> shownDefault;
    if (defaultTxLabel) shownDefault = defaultTxLabel->text().toStdString();

    const auto refresh = IfaceActivity::refresh(rows, evidence, oscArrivals, shownDefault, txSeen);

    if (refresh.defaultRoute && defaultTxLabel) {
        defaultTxLabel->setTextFormat(Qt::PlainText);
        defaultTxLabel->setText(QString::fromStdString(*refresh.defaultRoute));
    }
    for (const auto& dots : refresh.dots) {
        for (const auto& row : ifaceChecks) {
            if (row.name != dots.iface) continue;
            for (std::size_t i = 0; i < 3; ++i) {
                if (row.rx[i]) row.rx[i]->setActivity(dots.rx[i]);
                if (row.tx[i]) row.tx[i]->setActivity(dots.tx[i]);
            }
            break;  // the first row of that name holds the chips
        }
    }
    for (const auto& change : refresh.labels) {
        const auto it = ifaceActivity.find(change.iface);
        if (it != ifaceActivity.end() && it->second)
            ifaceActivityWrites += IfaceActivityLabel::apply(it->second, change);
    }
}

WireReport::Input SettingsPage::wireInput(const std::string& iface, platform::MonoTime now,
                                          const IfaceActivity::Presences* presence,
                                          const IfaceActivity::Ledger* tx) const {
    IfaceActivity::Presences freshPresence;
    if (!presence) {
        freshPresence = dmxRx.presence();
        presence = &freshPresence;
    }
    IfaceActivity::Ledger freshLedger;
    if (!tx) {
        freshLedger = TxLedger::shared().snapshot();
        tx = &freshLedger;
    }
    return IfaceActivity::wireInput(iface, activitySwitchesOf(ifaceChecks, iface), knownIfaces, *presence, oscArrivals,
                                    *tx, now);
}

std::optional<platform::MonoTime> SettingsPage::txTouched(const std::string& iface,
                                                          const std::vector<std::string>& kinds,
                                                          const IfaceActivity::Sent& sent, platform::MonoTime now) {
    return txSeen.touched(iface, kinds, sent, now);
}

void SettingsPage::showWireDetail(QLabel* label) {
    if (!label) return;
    for (const auto& [name, activity] : ifaceActivity)
        if (activity == label) {
            presentWireDetail(name, label);
            return;
        }
}

WireDetailPopup* SettingsPage::presentWireDetail(const std::string& iface, QWidget* anchor) {
    // Each second afresh, for as long as the page and the view it hangs
    // from are there.
    auto source = [this, alive = lifetime(), iface, anchored = QPointer<QWidget>(anchor),
                   hadAnchor = anchor != nullptr]() -> std::optional<WireReport::Input> {
        if (alive.expired() || (hadAnchor && !anchored)) return std::nullopt;
        return wireInput(iface, platform::monoNow());
    };
    return wireDetail.present(std::move(source), anchor);
}
