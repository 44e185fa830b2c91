// The report pop-up of one interface: its text is the report of the same
// evidence, read afresh at every tick and written only when it changed; its
// timer runs while it is open and stops when it closes, when another report
// replaces it, or when its evidence is gone. Clicked through from a label as
// the page opens it, and a picture at night for review.
#include "ui/plate/PlateTestSupport.h"
#include "ui/settings/IfaceActivity.h"
#include "ui/settings/WireDetail.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

const platform::MonoTime kWireT0 = platform::MonoTime{} + 50'000s;

// The evidence of a busy interface, moved on by the test.
struct WireEvidence {
    double seconds = 0;
    IfaceActivity::Presences presence;
    OSCArrivals osc;
    IfaceActivity::Ledger sent;
    std::vector<NetInterface> known{{"eth0", "Wired connection 1", "10.0.0.2", "255.255.255.0"}};
    bool gone = false;
    int reads = 0;

    platform::MonoTime now() const { return kWireT0 + platform::fromSeconds(seconds); }
    WireReport::Input input(const std::string& iface) const {
        IfaceActivity::RowSwitches sw;
        sw.txOn[1] = false;
        return IfaceActivity::wireInput(iface, sw, known, presence, osc, sent, now());
    }
    WireDetailPopup::Source source(const std::string& iface) {
        return [this, iface]() -> std::optional<WireReport::Input> {
            ++reads;
            if (gone) return std::nullopt;
            return input(iface);
        };
    }
    void busy() {
        DMXReceiver::Presence p;
        p.lastArtNet = now() - 1s;
        p.artUniverses = {0, 1, 258};
        p.artSources = {"10.0.0.40 (grandMA3 NPU)"};
        p.lastSACN = now() - 200ms;
        p.lastSACNAnnounce = now() - 5s;
        p.sacnUniverses = {1, 2, 3, 4, 5};
        presence["eth0"] = p;
        osc.byIface["eth0"] = {now() - 500ms, {"10.0.0.31:53000", "10.0.0.32:8000"}, 1284};
        sent["eth0"] = {{"sACN levels", 48211}, {"sACN discovery", 12}, {"OSC", 96}};
    }
};

struct WireDetailPopupTest : platetest::Plated {
    WireEvidence ev;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QLabel* label = nullptr;
    QLabel* other = nullptr;
    WireDetail detail;

    WireDetailPopupTest() {
        look(Plate::Mode::night, 1.25);
        Plate::applyPalette();
        auto* row = new QHBoxLayout(host.get());
        label = new QLabel("\u00BB \u2014 nothing heard    \u2191 DMX out: 0");
        other = new QLabel("eth1");
        row->addWidget(label);
        row->addWidget(other);
        host->resize(700, 80);
        host->show();
    }
    ~WireDetailPopupTest() override { detail.close(); }

    std::string shown() const { return detail.popup()->body()->text().toStdString(); }
};

TEST_F(WireDetailPopupTest, TheTextIsTheReportOfTheSameEvidenceReadAfreshAtEachTick) {
    ev.busy();
    auto* popup = detail.present(ev.source("eth0"), label);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(shown(), WireReport::detail(ev.input("eth0")));
    EXPECT_NE(shown().find("HEARD"), std::string::npos);
    EXPECT_EQ(popup->body()->textFormat(), Qt::PlainText);
    const int writes = popup->writes();

    // Nothing moved: the tick reads but writes nothing.
    const int reads = ev.reads;
    popup->tick();
    EXPECT_EQ(ev.reads, reads + 1);
    EXPECT_EQ(popup->writes(), writes);

    // Ten seconds on and more sent: the tick shows the new report.
    ev.seconds += 10;
    ev.sent["eth0"]["sACN levels"] += 440;
    popup->tick();
    EXPECT_EQ(shown(), WireReport::detail(ev.input("eth0")));
    EXPECT_NE(shown().find("LISTENING"), std::string::npos);
    EXPECT_NE(shown().find("48651 sACN levels"), std::string::npos);
    EXPECT_EQ(popup->writes(), writes + 1);
}

TEST_F(WireDetailPopupTest, TheTimerRunsOnlyWhileItsReportIsOpenAndCurrent) {
    // Open: the timer runs every second.
    auto* first = detail.present(ev.source("eth0"), label);
    QPointer<QTimer> firstTimer = first->timer();
    EXPECT_TRUE(firstTimer->isActive());
    EXPECT_EQ(firstTimer->interval(), 1000);

    // Replaced: the first timer stops at once and its pop-up goes.
    QPointer<WireDetailPopup> firstPopup = first;
    auto* second = detail.present(ev.source("eth1"), other);
    EXPECT_TRUE(!firstTimer || !firstTimer->isActive());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->timer()->isActive());
    EXPECT_EQ(detail.popup(), second);
    EXPECT_EQ(detail.timer(), second->timer());
    QTRY_VERIFY(firstPopup.isNull());

    // Its evidence gone: the next tick stops it.
    ev.gone = true;
    second->tick();
    EXPECT_FALSE(second->timer()->isActive());

    // Closed: the timer stops, the report stays remembered; a tick on a
    // closed report reads nothing.
    auto* third = detail.present(ev.source("eth0"), label);
    ev.gone = false;
    third->close();
    EXPECT_FALSE(third->timer()->isActive());
    const int reads = ev.reads;
    third->tick();
    EXPECT_EQ(ev.reads, reads);
    EXPECT_EQ(detail.popup(), third);
}

TEST_F(WireDetailPopupTest, AClickOnALabelOpensItsReportAndEscapeClosesIt) {
    // As the page binds its labels: either button opens the report of the
    // label's interface, anchored on the label.
    struct Opener : QObject {
        WireDetailPopupTest* t;
        explicit Opener(WireDetailPopupTest* t) : t(t) {}
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) {
                const bool isLabel = watched == t->label;
                t->detail.present(t->ev.source(isLabel ? "eth0" : "eth1"), static_cast<QWidget*>(watched));
                return true;
            }
            return false;
        }
    } opener(this);
    label->installEventFilter(&opener);
    other->installEventFilter(&opener);
    ev.busy();

    for (const auto button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(label, button);
        ASSERT_TRUE(detail.popup());
        auto* popup = detail.popup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
        EXPECT_EQ(shown(), WireReport::detail(ev.input("eth0")));
        EXPECT_GE(popup->y(), label->mapToGlobal(QPoint(0, label->height())).y()) << "the report hides its label";
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        EXPECT_FALSE(popup->timer()->isActive());
    }

    // The other row's label opens its own interface's report.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(detail.popup());
    EXPECT_EQ(shown().substr(0, 5), "eth1\n");
}

TEST_F(WireDetailPopupTest, TheReportPictureReadsAtNight) {
    ev.busy();
    auto* popup = detail.present(ev.source("eth0"), label);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // Every line of the report is in the picture: the pop-up is tall
    // enough for them all, and no line was cut at its width.
    const auto lines = QString::fromStdString(shown()).split('\n');
    const QFontMetrics fm(popup->body()->font());
    EXPECT_GE(popup->body()->height(), lines.size() * fm.lineSpacing());
    const QImage picture = popup->grab().toImage();
    const QColor ground = picture.pixelColor(2, 2);
    EXPECT_LT(ground.lightness(), 100) << "the report is light in a dark booth";
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(picture.save(QString::fromStdString((dir / "network-report-night-1.25.png").string())));
}

}  // namespace
