// The activity labels as the page holds them: a refresh reads what each
// label shows and writes back only what changed, in the ink's colour, so an
// idle page writes no label over five refreshes and a label made anew by a
// rebuild is written whole.
#include "ui/plate/PlateTestSupport.h"
#include "ui/settings/IfaceActivityLabel.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

struct ActivityLabels : platetest::Plated {
    std::vector<std::string> names{"eth0", "eth1", "wl0"};
    std::vector<std::unique_ptr<QLabel>> labels;
    IfaceActivity::TxSeen seen;
    OSCArrivals osc;
    IfaceActivity::Evidence evidence;
    int writes = 0;

    ActivityLabels() {
        look(Plate::Mode::night, 1.25);
        Plate::applyPalette();
        evidence.now = platform::MonoTime{} + 1000s;
        rebuild();
    }
    void rebuild() {
        labels.clear();
        for (std::size_t i = 0; i < names.size(); ++i) labels.push_back(std::make_unique<QLabel>());
    }
    void refresh() {
        std::vector<IfaceActivity::Row> rows;
        for (std::size_t i = 0; i < names.size(); ++i)
            rows.push_back({names[i], IfaceActivity::RowSwitches{}, IfaceActivityLabel::shown(labels[i].get())});
        const auto r = IfaceActivity::refresh(rows, evidence, osc, std::nullopt, seen);
        for (const auto& change : r.labels)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == change.iface) writes += IfaceActivityLabel::apply(labels[i].get(), change);
    }
    QColor colourOf(std::size_t i) const { return labels[i]->palette().color(QPalette::WindowText); }
};

TEST_F(ActivityLabels, AnIdlePageWritesNoLabelOverFiveRefreshes) {
    evidence.sent["eth0"] = {{"sACN levels", 40}};
    osc.byIface["eth1"] = {evidence.now - 1s, {"10.0.0.9:9000"}, 3};
    refresh();
    EXPECT_EQ(writes, 9) << "three new labels, written whole";
    EXPECT_EQ(colourOf(0), Plate::warn());
    EXPECT_EQ(colourOf(1), Plate::ok());
    EXPECT_EQ(colourOf(2), Plate::inkFaint());
    EXPECT_EQ(labels[1]->text().toStdString(), "\u00BB \u25C9 OSC 3    \u2191 DMX out: 0");
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);

    // OSC fell quiet at the next refresh; from then on nothing moves.
    evidence.now += 3s;
    refresh();
    writes = 0;
    for (int i = 0; i < 5; ++i) {
        evidence.now += 1s;
        refresh();
    }
    EXPECT_EQ(writes, 0);

    // A rebuild makes new labels: they are written whole again.
    rebuild();
    refresh();
    EXPECT_EQ(writes, 9);
    EXPECT_EQ(colourOf(0), Plate::warn());
}

TEST_F(ActivityLabels, OnlyWhatChangedIsWritten) {
    evidence.sent["eth0"] = {{"sACN levels", 40}};
    refresh();
    writes = 0;
    // More levels sent: the count in the text and the tooltip move, the
    // warning ink stays.
    evidence.sent["eth0"]["sACN levels"] = 41;
    refresh();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(IfaceActivityLabel::shown(labels[0].get())->ink, IfaceActivity::Ink::warning);
    EXPECT_NE(labels[0]->toolTip().toStdString().find("DMX out: 41"), std::string::npos);
}

}  // namespace
