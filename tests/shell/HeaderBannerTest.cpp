// The header's status line and title, and the banner, as the window shows
// them and the health beacon reports them.
#include "shell/WindowTestSupport.h"

#include "devices/video/HyperDeckClient.h"
#include "devices/video/VideohubClient.h"

#include <QApplication>
#include <QSignalSpy>

using shelltest::Window;
using namespace std::chrono_literals;

namespace {

// Passing true publishes a connected state. Passing false publishes nothing, so such a hub adds to
// the total of the "vh" count but not to its connected part.
struct ConnectedHub : VideohubClient {
    explicit ConnectedHub(bool up) : VideohubClient("Hub", Inert{}) {
        if (up) publish({.state = State::connected});
    }
};

// A deck whose client has published the state given.
struct DeckIn : HyperDeckClient {
    // The state goes into this type's own snap, which the snapshot() override hands out, so a test
    // can pick any state without a real connection.
    explicit DeckIn(State state) : HyperDeckClient("Deck", "127.0.0.1", Inert{}) { snap.state = state; }
    Snapshot snapshot() const override { return snap; }
    Snapshot snap;
};

// The status of the beacon's health message: the OSC strings are the
// address, the type tags and the version, then the gate's integer, then the
// status.
std::string beaconStatus(const HealthBeacon& beacon) {
    // A cursor walks the payload from its start. Each call of next reads one string and moves on,
    // so the calls must follow the message's order exactly.
    const auto bytes = beacon.payload();
    std::size_t at = 0;
    auto next = [&] {
        std::string s(reinterpret_cast<const char*>(bytes.data() + at));
        // The terminating null is counted too: a string of 3 characters takes 4 bytes, and one of
        // 4 takes 8, since 4 / 4 + 1 is 2 words.
        at += (s.size() / 4 + 1) * 4;  // padded to four bytes past its end
        return s;
    };
    for (int i = 0; i < 3; ++i) next();
    // The integer is four raw bytes with no terminator, so it is stepped over by hand and not with
    // next.
    at += 4;
    return next();
}

struct Header : Window {
    // The labels and the banner exist once the window is set up, so this runs before any test body
    // touches them.
    Header() { app->setupWindow(); }
    std::string status() const { return app->statusLabel->text().toStdString(); }
};

} // namespace

TEST_F(Header, StatusLineAndTitle) {
    // Entries and sources are counts: connected holds the ids 11 and 12, which gives "sources: 2".
    app->doc.entries.resize(12);
    app->docURL = home.path() / "Show.parlane";
    app->connected = {11, 12};
    app->msgCount = 340;
    app->videohubs["Hub"] = std::make_shared<ConnectedHub>(true);
    app->refreshHeader();
    EXPECT_EQ(status(), "Show.parlane · entries: 12 · sources: 2 · messages: 340 · vh: 1/1");
    // The tool tip carries the whole line, which keeps it readable when the label has to cut it.
    EXPECT_EQ(app->statusLabel->toolTip().toStdString(), status());
    EXPECT_EQ(app->window->windowTitle(), "Parlane — Show.parlane");

    // Set only when it differs.
    QSignalSpy titles(app->window.data(), &QWidget::windowTitleChanged);
    // The spy was made after the title was first set, so these two refreshes with nothing changed
    // must leave its count at 0.
    app->refreshHeader();
    app->refreshHeader();
    EXPECT_EQ(titles.count(), 0);

    // The second hub raises the total and not the connected part, hence 1/2. The pause and its
    // held rows go in front of the file name.
    app->videohubs["Hub 2"] = std::make_shared<ConnectedHub>(false);
    app->logPaused = true;
    app->heldRows = 3;
    app->refreshHeader();
    EXPECT_EQ(status(), "PAUSED · 3 waiting · Show.parlane · entries: 12 · sources: 2 · messages: 340 · vh: 1/2");

    // A deck counts once its client says it is connected.
    app->logPaused = false;
    // With no hubs the "vh" part is left out altogether, not shown as 0/0; the same holds for
    // "hdk" once the decks are cleared below.
    app->videohubs.clear();
    app->hyperdecks["Deck A"] = std::make_shared<DeckIn>(HyperDeckClient::State::connected);
    app->hyperdecks["Deck B"] = std::make_shared<DeckIn>(HyperDeckClient::State::failed);
    app->hyperdecks["Deck C"] = std::make_shared<DeckIn>(HyperDeckClient::State::connecting);
    app->refreshHeader();
    EXPECT_EQ(status(), "Show.parlane · entries: 12 · sources: 2 · messages: 340 · hdk: 1/3");

    app->docURL.reset();
    app->hyperdecks.clear();
    app->refreshHeader();
    EXPECT_EQ(status(), "unsaved · entries: 12 · sources: 2 · messages: 340");
    EXPECT_EQ(app->window->windowTitle(), "Parlane — unsaved");
    // Of all the refreshes since the spy was made, just the one that lost the file changed the
    // title.
    EXPECT_EQ(titles.count(), 1);
}

TEST_F(Header, ALongStatusLineIsCutAndNeverWidensTheWindow) {
    // With room to spare the line is shown whole: the bottom bar's free
    // space gives way to it.
    app->refreshHeader();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    app->window->resize(1600, app->window->height());
    // Lets the resize and the layout it causes take effect before the label is asked what it
    // shows.
    QApplication::processEvents();
    EXPECT_EQ(app->statusLabel->shown(), app->statusLabel->text());

    // Taken before the long name is set, as the measure the window's minimum must still match
    // afterwards.
    const QSize least = app->window->minimumSizeHint();
    app->docURL = home.path() / (std::string(300, 'x') + ".parlane");
    app->refreshHeader();
    app->window->resize(app->window->minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(app->window->minimumSizeHint(), least);
    // text() keeps the full line; the cut is made in shown(), which ends in an ellipsis (U+2026).
    EXPECT_TRUE(app->statusLabel->text().startsWith(QString(300, 'x')));
    const QString shown = app->statusLabel->shown();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), app->statusLabel->text().size());
    EXPECT_GE(app->statusLabel->width(), 100);
}

TEST_F(Header, BannerCasesOnTheWindowAndTheBeacon) {
    // One state of the app and all that must follow from it. The banner joins names with " · ",
    // the fault sent by the beacon with ", ".
    struct Case {
        const char* what;
        std::function<void(AppDelegate&)> set;
        std::string text;
        QColor color;
        QColor border;
        std::optional<std::string> fix;  // the fix button's title, none when hidden
        std::optional<std::string> fault;
    };
    // A launch time 31 s in the past, so silent slots count as a fault. The settling case keeps a
    // launch time of now, and its silent slot is passed over for the missing interface.
    const auto settled = platform::monoNow() - 31s;
    const Case cases[] = {
        {"not saved", [](AppDelegate& a) { a.doc.entries.resize(1); }, "NOT SAVED: no show file yet", Plate::alarm(),
         Plate::alarm(), "Save As…", "show not saved"},
        {"not saving",
         [this](AppDelegate& a) {
             a.docURL = home.path() / "Show.parlane";
             a.saveFailure = "disk full";
             a.saveFailureFile = "Show.parlane";
         },
         "NOT SAVING: Show.parlane — disk full", Plate::alarm(), Plate::alarm(), "Save As…", "not saving: disk full"},
        {"nothing arriving",
         [settled](AppDelegate& a) {
             a.dmxSilentSlots = {"Desk", "Rig"};
             a.launchedAt = settled;
         },
         "NOTHING ARRIVING ON: Desk · Rig", Plate::alarm(), Plate::alarm(), "Open Settings",
         "nothing arriving on Desk, Rig"},
        {"silent while settling, an interface missing",
         [](AppDelegate& a) {
             a.dmxSilentSlots = {"Desk"};
             a.lastMissingIfaces = {"en5 (Desk)", "en6 (Rig)"};
             a.lastSilenced = {"en7: sACN out"};
         },
         "MISSING NETWORK INTERFACE: en5 (Desk) · en6 (Rig)", Plate::alarm(), Plate::alarm(), "Open Settings",
         "missing interface en5 (Desk), en6 (Rig)"},
        {"a send with no host, and one silenced",
         [](AppDelegate& a) {
             // Both lists are filled to show which wins: the missing host is reported and the
             // silenced send is not.
             a.lastHostless = {"OSC \u2192 desk", "OSC \u2192 lights"};
             a.lastSilenced = {"TX OSC is off on lo \u2014 OSC \u2192 video"};
         },
         "NO HOST SET: OSC → desk · OSC → lights", Plate::alarm(), Plate::alarm(), "Open Settings",
         "no host set: OSC → desk, OSC → lights"},
        {"silenced",
         [](AppDelegate& a) {
             // The one case in the warning colour, yet it still has a fix button and a fault on
             // the beacon.
             a.lastSilenced = {"en7: sACN out", "Lights: Art-Net out"};
         },
         "SILENCED IN SETTINGS: en7: sACN out · Lights: Art-Net out", Plate::warn(), Plate::warn(), "Open Settings",
         "silenced in settings: en7: sACN out, Lights: Art-Net out"},
        {"all well", [](AppDelegate&) {}, "SYSTEM NORMAL", Plate::inkFaint(), Plate::frameLine(), std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppDelegate& a = *app;
        // All cases share one window, so every field a case may set is put back first, or an
        // earlier fault would hide a later one. An empty document without a file is no fault, as
        // the last case shows.
        a.doc = ParlaneDocument{};
        a.docURL.reset();
        a.saveFailure.reset();
        a.saveFailureFile.reset();
        a.dmxSilentSlots.clear();
        a.lastMissingIfaces.clear();
        a.lastSilenced.clear();
        a.lastHostless.clear();
        a.launchedAt = platform::monoNow();
        c.set(a);
        a.refreshBanner();

        EXPECT_EQ(a.ifaceBannerLabel->text().toStdString(), c.text);
        EXPECT_EQ(a.ifaceBannerLabel->palette().color(QPalette::WindowText), c.color);
        auto* view = qobject_cast<BannerView*>(a.ifaceBanner.data());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->borderColor(), c.border);
        // isHidden tells whether the button itself was hidden, whatever the state of the window
        // around it.
        EXPECT_EQ(a.bannerFixBtn->isHidden(), !c.fix);
        if (c.fix) EXPECT_EQ(a.bannerFixBtn->text().toStdString(), *c.fix);
        EXPECT_EQ(a.bannerFixBtn->stateTint(), Plate::alarm());
        // With nothing to report bannerText is empty, although the label reads "SYSTEM NORMAL".
        EXPECT_EQ(a.bannerText, c.fix ? std::optional<std::string>(c.text) : std::nullopt);
        EXPECT_EQ(a.bannerFault, c.fault);
        EXPECT_EQ(a.bannerWarn, c.color == Plate::warn());
        EXPECT_EQ(a.beacon.fields().fault, c.fault);
        // A fault replaces the usual status: "show not saved" goes out as "FAULT: show not saved".
        EXPECT_EQ(beaconStatus(a.beacon), c.fault ? "FAULT: " + *c.fault : std::string("DISABLED"));
        EXPECT_EQ(view->toolTip().toStdString(),
                  c.fix ? c.text
                        : "nothing to report: the show is saved, every universe it needs is arriving, and no "
                          "interface it uses is missing or switched off");
    }
}

TEST_F(Header, TheFixButtonLeadsToTheFix) {
    std::vector<AppDelegate::FilePanel> panels;
    // Stands in for the file panel: it notes which kind was asked for and answers at once with no
    // file, so the show stays unsaved.
    app->chooseFile = [&panels](AppDelegate::FilePanel kind, AppDelegate::FileChosen done) {
        panels.push_back(kind);
        done(std::nullopt);
    };
    app->doc.entries.resize(1);
    app->refreshBanner();
    app->bannerFixBtn->click();
    EXPECT_EQ(panels, std::vector<AppDelegate::FilePanel>{AppDelegate::FilePanel::save});

    // Having a file ends the unsaved fault, so the missing interface takes over the banner and the
    // button's action.
    app->docURL = home.path() / "Show.parlane";
    app->lastMissingIfaces = {"en5"};
    app->refreshBanner();
    app->bannerFixBtn->click();
    EXPECT_EQ(panels.size(), 1u);  // the old action is gone
    EXPECT_EQ(app->selectedTab, 2);
    EXPECT_FALSE(app->settingsView->isHidden());

    // A send with no host is mended where the destinations are.
    app->lastMissingIfaces.clear();
    app->lastHostless = {"OSC \u2192 desk"};
    // Back to another tab first, so that reaching tab 2 again can come from the click alone.
    app->selectedTab = 0;
    app->tabChanged();
    app->refreshBanner();
    EXPECT_EQ(app->bannerFixBtn->toolTip().toStdString(), "open Settings → aliases, where this is fixed");
    app->bannerFixBtn->click();
    EXPECT_EQ(app->selectedTab, 2);
    // Checked before the name is looked up; a negative index turns into a huge number in the cast
    // and fails here too.
    ASSERT_LT(std::size_t(app->settingsSubTab), app->settingsSubTabNames.size());
    EXPECT_EQ(app->settingsSubTabNames[std::size_t(app->settingsSubTab)], "aliases");
    app->lastHostless.clear();
    app->lastMissingIfaces = {"en5"};
    app->refreshBanner();

    // A change of the fault pokes the beacon once; the same fault again does not.
    const int pokes = app->beacon.pokes();
    app->refreshBanner();
    EXPECT_EQ(app->beacon.pokes(), pokes);
    app->lastMissingIfaces.clear();
    app->refreshBanner();
    // Going from a fault to none is a change as well, so it pokes the beacon once more.
    EXPECT_EQ(app->beacon.pokes(), pokes + 1);
    EXPECT_EQ(app->beacon.fields().fault, std::nullopt);
}
