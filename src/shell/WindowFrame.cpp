// The main window: its fixed frame around the four tab views (the header
// with the title, the tab buttons and the gate; the banner; the bottom bar;
// the red border while DISABLED), tab switching, the rebuild after a change
// of look or of the show, and keeping the window on its screen.
#include "shell/WindowFrame.h"

#include "shell/BannerView.h"
#include "shell/BuildInfo.h"
#include "shell/GateKeys.h"
#include "shell/HeaderStatus.h"
#include "shell/MainMenuPlan.h"
#include "shell/SheetShade.h"
#include "shell/WindowChrome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/GridView.h"
#include "ui/plate/PassThroughView.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/plate/RepaintPacer.h"
#include "ui/plate/ScreenFit.h"
#include "ui/plate/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSpacerItem>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

int points(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// While the next window is made in steps, the one on screen stays as it is
// and is the one the operator works on: nothing they do to it is dropped.
// The view fields already point at the new window's parts as they are made,
// so a control of the old window must not run its handler on a half-made
// tab: the first click or key aimed at the old window (other than the
// gate's) makes the rest of the new window at once, and then goes where it
// was aimed. The gate's button and keys act at once: they read no view, and
// the gate must never wait for a window. The pointer only passing over the
// old window while the new one is still half made is not passed on (hover
// and tooltips run nothing the operator asked for). It is not greyed: it is
// only for a moment, and must not flicker.
class WindowFrame::StagedInputFilter : public QObject {
public:
    StagedInputFilter(WindowFrame& frame, QMainWindow* shown) : frame_(frame), shown_(shown) {}

    // A mouse button went down on the old window and is not up yet: the
    // click ends there.
    bool pressHeld() const { return pressHeld_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // What ends what the operator was doing on the old window (a press,
        // a pop-up, a sheet) lets a waiting swap go, once it is handled.
        // The pointer moving with no button down says the same, should a
        // release have gone where no event of this program saw it.
        const bool released = type == QEvent::MouseButtonRelease ||
                              (type == QEvent::MouseMove && pressHeld_ &&
                               static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton);
        if (released || type == QEvent::Hide) {
            if (released) pressHeld_ = false;
            if (frame_.stagedSwapWaiting) frame_.resumeStagedSwap();
        }
        if (!onShown(watched)) return false;
        switch (type) {
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
            case QEvent::HoverLeave:
            case QEvent::ToolTip:
                return !made();
            case QEvent::MouseMove:
                if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) return !made();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                pressHeld_ = true;
                if (onGate(watched)) return false;
                break;
            case QEvent::MouseButtonRelease:
                if (onGate(watched)) return false;
                break;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
                // A modifier held down, on its way to a gate key, does
                // nothing by itself.
                if (onGate(watched) || GateKeys::command(static_cast<QKeyEvent*>(event)) ||
                    GateKeys::modifierOnly(static_cast<QKeyEvent*>(event)))
                    return false;
                break;
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                break;
            default:
                return false;
        }
        frame_.makeStagedWindowWhole();
        return false;
    }

private:
    bool made() const { return !frame_.rebuildStaged || frame_.stagedStep >= kStagedSwapStep; }

    bool onShown(QObject* watched) const {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && shown_ && widget->window() == shown_.data();
    }

    static bool onGate(QObject* watched) { return WindowFrame::isGateControl(qobject_cast<QWidget*>(watched)); }

    WindowFrame& frame_;
    QPointer<QMainWindow> shown_;
    bool pressHeld_ = false;
};


WindowFrame::WindowFrame() = default;

// The application object deletes the window before its parts go; a window
// left here (a test's frame) goes with the frame.
WindowFrame::~WindowFrame() {
    dropStagedBuild();        // a window still being made
    dropSettingsViewParts();  // a Settings tab still being made
    for (const auto& replaced : replacedWindows) delete replaced.data();
    delete window.data();
}

void WindowFrame::setupWindow() {
    installSheetShade();
    // A whole build: no steps from an earlier rebuild are owed.
    dropStagedBuild();
    settingsLater = false;
    ++settingsLaterRun;
    dropSettingsViewParts();
    buildWindow(true);
}

QMainWindow* WindowFrame::buildWindow(bool withSettings, bool viewsMade) {
    tabButtons.clear();
    logChrome.clear();
    const double scale = Plate::scale();
    const int buttonH = points(Plate::ctrlH() + 10);

    // 1, 2. The window, and the plate's ground as its content. Closing it
    // only hides it.
    auto* w = new QMainWindow;
    w->setWindowTitle("Parlane");
    // Rows, the pane, the flash and the status line each ask for a repaint
    // as messages arrive: one pass a frame paints them all.
    RepaintPacer::pace(w);
    auto* content = new GridView;
    content->setObjectName("content");

    // 3. Title and caption, on one baseline.
    auto* title = new QLabel("Parlane");
    title->setTextFormat(Qt::PlainText);
    title->setFont(Plate::sans(24, QFont::DemiBold));
    setTextColor(title, Plate::ink());
    const std::string version = BuildInfo::shortVersion();
    // The caption gives way first when the header is short (a large text
    // scale on a small screen): cut with an ellipsis before a tab's title.
    auto* caption = new ElidingLabel;
    caption->setTextFormat(Qt::PlainText);
    PlateLabels::recaption(caption, QString::fromStdString(WindowChrome::captionText(version)));
    caption->setObjectName("caption");
    caption->setMinimumWidth(0);
    caption->setToolTip(QString::fromStdString(WindowChrome::captionTip(
        version, BuildInfo::buildNumber(), QCoreApplication::applicationFilePath().toStdString())));
    caption->setContentsMargins(
        0, 0, 0, std::max(0, QFontMetrics(title->font()).descent() - QFontMetrics(caption->font()).descent()));
    auto* titleGroup = new QWidget;
    titleGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* titleRow = new QHBoxLayout(titleGroup);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(14);
    titleRow->addWidget(title, 0, Qt::AlignBottom);
    titleRow->addWidget(caption, 0, Qt::AlignBottom);

    // 4. Tab buttons, in the fixed order.
    for (const auto& tab : WindowChrome::tabs()) {
        auto* b = new PlateButton(tab.title,
                                  tab.tag == selectedTab ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
        b->setProperty("tag", tab.tag);
        b->setToolTip(QString::fromStdString(WindowChrome::tabTip(tab.tag)));
        b->setTitleSize(13);
        // Never narrower than its title: at a large scale a tab would show
        // "ETTINGS".
        const int floor = WindowChrome::tabFloor(b->sizeHint().width());
        PlateWidths::giveWidth(b, std::max<double>(150 * scale, floor), floor);
        b->setFixedHeight(buttonH);
        QObject::connect(b, &QAbstractButton::clicked, w, [this, alive = lifetime(), b] {
            if (!alive.expired()) tabTapped(b);
        });
        tabButtons.push_back(b);
    }

    // 5. The strip of the tabs other than Monitor, which stands on its own.
    auto* strip = new QWidget;
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    PlateButton* monitorButton = nullptr;
    for (PlateButton* b : tabButtons) {
        if (b->property("tag").toInt() == 0) monitorButton = b;
        else stripRow->addWidget(b);
    }
    // The strip wants its buttons' width as each button does.
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    int stripMost = 0;
    for (int i = 0; i < stripRow->count(); ++i) stripMost += stripRow->itemAt(i)->widget()->maximumWidth();
    strip->setMaximumWidth(stripMost);

    // 6. The master gate.
    auto* gate = new PlateButton("DISABLED");
    gate->setObjectName("enableButton");
    gate->setToolTip(WindowChrome::gateTip);
    gate->setTitleSize(13);
    gate->setFixedSize(points(150 * scale), buttonH);
    QObject::connect(gate, &QAbstractButton::clicked, w, [this, alive = lifetime()] {
        if (!alive.expired()) toggleEnable();
    });
    enableButton = gate;

    // 7. Header row: title, caption, Settings, Cues, Recall, free space,
    // Monitor, gate.
    auto* header = new QWidget;
    header->setObjectName("header");
    header->setFixedHeight(points(Plate::ctrlH() + 16));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    headerRow->addWidget(titleGroup, 0, Qt::AlignVCenter);
    headerRow->addSpacing(28);
    headerRow->addWidget(strip, 0, Qt::AlignVCenter);
    headerRow->addSpacing(16);
    // The free space takes only what the buttons leave.
    headerRow->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    headerRow->addWidget(monitorButton, 0, Qt::AlignVCenter);
    headerRow->addSpacing(16);
    headerRow->addWidget(gate, 0, Qt::AlignVCenter);

    // 8. The tab views, unless a build in steps made them in the turns
    // before.
    if (!viewsMade) {
        buildMonitorView();
        buildCuesView();
        buildRecallView();
        if (withSettings) buildSettingsView();
        else {
            // Made in the turns after (buildSettingsLaterStep); until then no
            // part of the replaced window's tab is taken for this one's.
            settingsView = nullptr;
            forgetAliasSections();
        }
    }

    // 9. Status line.
    auto* status = new ElidingLabel;
    status->setObjectName("statusLabel");
    status->setFont(Plate::mono(9.5));
    setTextColor(status, Plate::inkFaint());
    PlateWidths::yieldsToWindow(status, HeaderStatus::statusFloor);
    statusLabel = status;

    // 10. Bottom-bar buttons.
    auto quiet = [this, w](const char* text, const char* tip, void (WindowFrame::*run)()) {
        auto* b = new PlateButton(text, PlateButton::Kind::quiet);
        b->setToolTip(tip);
        QObject::connect(b, &QAbstractButton::clicked, w, [this, alive = lifetime(), run] {
            if (!alive.expired()) (this->*run)();
        });
        return b;
    };
    auto* logFolder = quiet("Log Folder", "open the log folder in the file manager", &WindowFrame::openLogFolder);
    auto* viewLog = quiet("View Log", "open today's persistent log file", &WindowFrame::openLogFile);
    auto* smaller = quiet("A\u2212", "smaller drawing text", &WindowFrame::scaleDownTapped);
    auto* larger = quiet("A+", "larger drawing text", &WindowFrame::scaleUpTapped);
    auto* mode = quiet(WindowChrome::modeTitle(Plate::mode() == Plate::Mode::day), WindowChrome::modeTip,
                       &WindowFrame::toggleMode);
    mode->setFixedWidth(64);

    // 11. What only the Monitor tab shows.
    logChrome = {holdButton.data(), nowButton.data(), clearLogButton.data(), newestButton.data(), universeBtn.data(),
                 viewLog,           logFolder};

    // 12. Bottom bar.
    auto* bottom = new QWidget;
    bottom->setObjectName("bottomBar");
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(8);
    bottomRow->addWidget(status);
    bottomRow->addWidget(new QWidget);  // free space, given way by tameSpacers
    for (QWidget* b : std::initializer_list<QWidget*>{universeBtn, clearLogButton, newestButton, nowButton, holdButton,
                                                      mode, smaller, larger, viewLog, logFolder})
        bottomRow->addWidget(b);

    // 13. Banner row, first saying all is well.
    auto* banner = new BannerView;
    banner->setObjectName("ifaceBanner");
    banner->setFixedHeight(points(Plate::ctrlH() + 6));
    banner->setBorderColor(Plate::frameLine());
    auto* bannerLabel = new ElidingLabel;
    bannerLabel->setObjectName("ifaceBannerLabel");
    bannerLabel->setFont(Plate::mono(11.5, QFont::DemiBold));
    setTextColor(bannerLabel, Plate::inkFaint());
    bannerLabel->setText("SYSTEM NORMAL");
    PlateWidths::yieldsToWindow(bannerLabel, 200);
    auto* fix = new PlateButton("Open Settings");
    fix->setObjectName("bannerFixBtn");
    fix->setToolTip("open Settings → network, where this is fixed");
    fix->setStateTint(Plate::alarm());
    fix->hide();
    QObject::connect(fix, &QAbstractButton::clicked, w, [this, alive = lifetime()] {
        if (!alive.expired()) gotoNetworkSettings();
    });
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(14, 0, 10, 0);
    bannerRow->setSpacing(0);
    bannerRow->addWidget(bannerLabel, 0, Qt::AlignVCenter);
    bannerRow->addSpacing(14);
    bannerRow->addStretch(0);
    bannerRow->addWidget(fix, 0, Qt::AlignVCenter);
    ifaceBanner = banner;
    ifaceBannerLabel = bannerLabel;
    bannerFixBtn = fix;

    // 14. The column of the seven rows, each as wide as the column.
    auto* column = new QWidget;
    column->setObjectName("column");
    auto* rows = new QVBoxLayout(column);
    rows->setSpacing(10);
    rows->setContentsMargins(16, 14, 16, 10);
    rows->addWidget(header);
    rows->addWidget(banner);
    for (QWidget* view : {monitorView.data(), cuesView.data(), recallView.data(), settingsView.data()})
        if (view) rows->addWidget(view, 1);
    rows->addWidget(bottom);

    // 15. The red border over everything, above the column; clicks go
    // through it to the controls beneath.
    auto* border = new PassThroughView;
    border->setObjectName("disabledBorder");
    border->setBorder(Plate::alarm(), 6);
    disabledBorder = border;

    auto* layers = new QGridLayout(content);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(column, 0, 0);
    layers->addWidget(border, 0, 0);
    border->raise();

    // 16, 17.
    PlateWidths::tameSpacers(content);
    w->setCentralWidget(content);
    if (!viewsMade) window = w;  // a window made in steps takes over at its swap
    installMenus(w);

    // Content 1040 × 660, at least 820 × 440, centred on the screen. The
    // rows' controls at a large text scale may need more: the window is
    // never narrower than they can be (nor wider than the screen), and
    // starts as wide as they want and tall enough for the Monitor to show
    // eight rows. One tab view shows at a time: the window must hold the
    // largest of them alone, never all four stacked.
    const int bar = w->menuWidget() ? w->menuWidget()->sizeHint().height() : 0;
    const std::pair<QWidget*, int> tabViews[] = {
        {monitorView, 0}, {cuesView, 1}, {recallView, 3}, {settingsView, 2}};
    QSize needed(0, 0);
    int monitorChrome = 0;  // the window's height less the Monitor table's rows
    for (const auto& [shown, tag] : tabViews) {
        if (!shown) continue;
        for (const auto& [view, other] : tabViews)
            if (view) view->setVisible(view == shown);
        column->layout()->activate();
        needed = needed.expandedTo(w->minimumSizeHint());
        if (shown == monitorView && monitorTable)
            monitorChrome = w->sizeHint().height() - monitorTable->sizeHint().height() +
                            monitorTable->horizontalHeader()->sizeHint().height() + 2 * monitorTable->frameWidth() +
                            (monitorTable->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                 ? 0
                                 : monitorTable->horizontalScrollBar()->sizeHint().height());
    }
    windowNeeds = needed;
    for (const auto& [view, tag] : tabViews)
        if (view) view->setVisible(tag == selectedTab);
    column->layout()->activate();
    // The room on the screen is its available area less the window's frame
    // (title bar and borders): the window opens with all of it inside.
    const QRect available = WindowPlacement::availableFor(w);
    const QMargins frame = WindowPlacement::frameOf(w);
    const QRect visible = available.isEmpty() ? QRect() : ScreenFit::room(available, frame);
    const QSize least = WindowChrome::leastSize(
        needed.expandedTo(w->minimumSizeHint()).expandedTo(QSize(820, 440 + bar)), visible);
    w->setMinimumSize(least);
    const int pitch = monitorTable ? monitorTable->verticalHeader()->defaultSectionSize() : 0;
    w->setGeometry(ScreenFit::centred(
        WindowChrome::startSize(w->sizeHint().width(), bar, monitorChrome, pitch, least, visible), available,
        available, frame));
    if (viewsMade) return w;
    tabChanged();

    // 18. Showing. Only a build that is to activate takes the focus; a rebuild
    // while another program is in front only puts the window back in front.
    const auto how = WindowChrome::showing(showWindowOnSetup, activateOnSetup,
                                           QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (how != WindowChrome::Showing::offScreen) {
        const bool key = how != WindowChrome::Showing::orderFront;
        w->setAttribute(Qt::WA_ShowWithoutActivating, !key);
        w->show();
        // Laid out now, the Monitor's rows say what they really have: the
        // window grows for the eight rows it promised (within the screen).
        // The pane shares in the growth, so it takes a step or two.
        for (int step = 0; step < 4 && selectedTab == 0 && monitorTable && monitorTable->isVisible(); ++step) {
            const int chrome = w->height() - monitorTable->viewport()->height();
            const QSize start = WindowChrome::startSize(w->width(), bar, chrome, pitch, least, visible);
            if (start.height() <= w->height()) break;
            w->setGeometry(ScreenFit::centred(QSize(w->width(), start.height()), available, available, frame));
        }
        // Shown, its frame is known: inside the screen with all of it.
        WindowPlacement::keepInside(w);
        w->raise();
        if (key) w->activateWindow();
    }
    // 19.
    showWindowOnSetup = true;
    activateOnSetup = true;
    return w;
}

void WindowFrame::rebuildUI() {
    // The recall button dialog, the cue editor, the HELO password dialog
    // and the camera-link sheet hang on the window: the window stays until
    // they have closed (a rebuild would take the operator's edits with it).
    if (recallDialog || editorSheet || heloPasswordDialog || linkSheet) {
        whenNoSheet([this] { rebuildUI(); });
        return;
    }
    QMainWindow* old = window;
    const int tab = selectedTab;
    // With the Settings tab to show on screen, the window is made in steps
    // behind the one on screen.
    if (old && old->isVisible() && tab == 2) {
        startStagedRebuild();
        return;
    }
    // A window being made in steps is given up for this whole build; the
    // places kept are still those of the window on screen.
    const KeptPlaces places = rebuildStaged ? stagedPlaces : old ? placesNow() : KeptPlaces{};
    dropStagedBuild();
    keptPlaces = {};
    // A Settings tab still being made for the window before is given up:
    // this build makes its own.
    ++settingsLaterRun;
    dropSettingsViewParts();
    // Made whole while its tab is on screen; otherwise after the window is
    // back (the steps below). The window replaced stays, hidden, until then:
    // it is deleted later in any case, in case the rebuild was asked from
    // inside one of its handlers.
    settingsLater = old && tab != 2;
    QRect frame;
    if (old) {
        frame = old->geometry();
        showWindowOnSetup = old->isVisible();
        activateOnSetup = false;  // a rebuild never takes the focus from another program
        old->hide();
        replacedWindows.emplace_back(old);
    }
    protoChips.clear();
    tabButtons.clear();

    buildWindow(!settingsLater);
    if (old) window->setGeometry(frame);
    selectedTab = tab;
    tabChanged();
    fillRebuiltWindow();
    // Where the operator was: the tab on screen now, the others as they show.
    keptPlaces = places;
    givePlacesBack();
    log(WindowChrome::scaleLogLine(Plate::scale()));
    if (settingsLater) {
        const int run = settingsLaterRun;
        QMetaObject::invokeMethod(
            window, [this, alive = lifetime(), run] {
                if (!alive.expired()) buildSettingsLaterStep(run);
            },
            Qt::QueuedConnection);
    } else {
        dropReplacedWindows();
    }
}

void WindowFrame::startStagedRebuild() {
    // A build in steps already on its way starts afresh: the places kept
    // are those of the window on screen, not of the half-made one.
    const KeptPlaces places = rebuildStaged ? stagedPlaces : placesNow();
    // So is the gate the operator sees until the swap.
    const QPointer<PlateButton> gate = rebuildStaged ? shownGate : enableButton;
    const QPointer<PassThroughView> border = rebuildStaged ? shownBorder : disabledBorder;
    dropStagedBuild();
    keptPlaces = {};
    stagedPlaces = places;
    shownGate = gate;
    shownBorder = border;
    // A Settings tab still owed by an earlier rebuild is made by this one.
    settingsLater = false;
    ++settingsLaterRun;
    dropSettingsViewParts();
    dropReplacedWindows();

    rebuildStaged = true;
    stagedStep = 0;
    aliasRowsInBatches = true;
    const int run = ++stagedRun;
    stagedInput = std::make_unique<StagedInputFilter>(*this, window);
    qApp->installEventFilter(stagedInput.get());
    log(WindowChrome::scaleLogLine(Plate::scale()));
    QMetaObject::invokeMethod(
        qApp, [this, alive = lifetime(), run] {
            if (!alive.expired()) runStagedStep(run);
        },
        Qt::QueuedConnection);
}

void WindowFrame::runStagedStep(int run) {
    if (!rebuildStaged || run != stagedRun) return;
    stagedSwapWaiting = false;
    if (stagedStep >= kStagedSwapStep && stagedSwapWaits()) {
        // The filter brings the step back when the operator is done.
        stagedSwapWaiting = true;
        return;
    }
    if (!stageOneStep()) {
        QMetaObject::invokeMethod(
            qApp, [this, alive = lifetime(), run] {
                if (!alive.expired()) runStagedStep(run);
            },
            Qt::QueuedConnection);
    }
}

bool WindowFrame::stageOneStep() {
    switch (stagedStep) {
        case 0:  // the Monitor
            protoChips.clear();
            buildMonitorView();
            break;
        case 1:
            buildCuesView();
            break;
        case 2:
            buildRecallView();
            break;
        case 3:  // the Settings tab, a part a turn
            if (!buildSettingsViewStep()) return false;
            break;
        case 4:  // the alias rows of the page on screen, a few a turn
            if (aliasRowsOwed() && !makeOwedAliasRows(kAliasRowsPerTurn)) return false;
            break;
        case 5:  // the frame around the tab views, measured, not shown yet
            windowBeingMade = buildWindow(true, true);
            break;
        case 6:  // filled from the show and the view state
            fillRebuiltWindow();
            break;
        case 7:  // in the old one's place, every control dressed in its style
            if (windowBeingMade && window) windowBeingMade->setGeometry(window->geometry());
            if (windowBeingMade) windowBeingMade->ensurePolished();
            break;
        case 8:  // shown, but not on the screen: laid out at that size
            if (windowBeingMade) {
                windowBeingMade->setAttribute(Qt::WA_DontShowOnScreen, true);
                windowBeingMade->show();
            }
            break;
        case 9:  // drawn, in this turn alone: the showing above asked for
                 // the window's first drawing, which the swap then only
                 // puts on the screen
            break;
        default:
            swapStagedWindow();
            return true;
    }
    ++stagedStep;
    return false;
}

void WindowFrame::makeStagedWindowWhole() {
    while (rebuildStaged && stagedStep < kStagedSwapStep) stageOneStep();
}

bool WindowFrame::stagedSwapWaits() const {
    // The swap hides the old window: a click whose button is still down
    // would end on nothing, and a pop-up or a sheet on it (a question the
    // operator asked for with a menu key) would go with it.
    if (stagedInput && stagedInput->pressHeld()) return true;
    if (!window) return false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QWidget* owner = popup->parentWidget();
        if (owner && owner->window() == window.data()) return true;
    }
    return sheetIsUp();
}

void WindowFrame::resumeStagedSwap() {
    stagedSwapWaiting = false;
    // After the event that let it go is handled.
    QMetaObject::invokeMethod(
        qApp, [this, alive = lifetime(), run = stagedRun] {
            if (!alive.expired()) runStagedStep(run);
        },
        Qt::QueuedConnection);
}

void WindowFrame::fillRebuiltWindow() {
    // The view state lives on the application object, not in the views.
    if (filterField) filterField->setText(QString::fromStdString(filterText));
    if (testModeButton) testModeButton->setToggledOn(testMode);
    if (testLogScroll) testLogScroll->setVisible(testMode);
    if (holdButton) {
        holdButton->setLabel(logPaused ? "Paused" : "Pause");
        holdButton->setStateTint(logPaused ? std::optional<QColor>(Plate::warn()) : std::nullopt);
    }
    reloadCues();
    refreshSettingsUI();
    applyFilter();
    refreshHeader();
}

void WindowFrame::swapStagedWindow() {
    QMainWindow* old = window;
    QMainWindow* made = windowBeingMade;
    endStaging();
    windowBeingMade = nullptr;
    if (!made) return;
    window = made;
    made->hide();
    made->setAttribute(Qt::WA_DontShowOnScreen, false);
    if (old) {
        // In the old one's place, shown as it was: a window the operator
        // closed meanwhile stays closed.
        made->setGeometry(old->geometry());
        showWindowOnSetup = old->isVisible();
        activateOnSetup = false;  // a rebuild never takes the focus from another program
    }
    const auto how = WindowChrome::showing(showWindowOnSetup, activateOnSetup,
                                           QGuiApplication::applicationState() == Qt::ApplicationActive);
    if (how != WindowChrome::Showing::offScreen) {
        const bool key = how != WindowChrome::Showing::orderFront;
        made->setAttribute(Qt::WA_ShowWithoutActivating, !key);
        made->show();
        made->raise();
        if (key) made->activateWindow();
    }
    showWindowOnSetup = true;
    activateOnSetup = true;
    // The old window goes on a later turn: the swap may run inside one of
    // its handlers.
    if (old) {
        old->hide();
        replacedWindows.emplace_back(old);
    }
    tabChanged();
    keptPlaces = stagedPlaces;
    stagedPlaces = {};
    givePlacesBack();
    // The old window goes in the turns after the new one is drawn.
    dropReplacedWindows();
}

void WindowFrame::endStaging() {
    if (stagedInput) qApp->removeEventFilter(stagedInput.get());
    stagedInput.reset();
    rebuildStaged = false;
    stagedSwapWaiting = false;
    shownGate = nullptr;
    shownBorder = nullptr;
    aliasRowsInBatches = false;
    ++stagedRun;
}

void WindowFrame::dropStagedBuild() {
    if (!rebuildStaged) return;
    endStaging();
    // What was made so far: the window, once framed, holds every part;
    // before that each tab view made stands alone. The window on screen
    // keeps its own.
    if (windowBeingMade) delete windowBeingMade.data();
    windowBeingMade = nullptr;
    dropSettingsViewParts();
    for (QWidget* view : {monitorView.data(), cuesView.data(), recallView.data(), settingsView.data()})
        if (view && !view->parent()) delete view;
}

void WindowFrame::finishRebuildNow() {
    while (rebuildStaged && !stageOneStep()) {
    }
    finishSettingsLater();
}

void WindowFrame::buildSettingsLaterStep(int run) {
    if (!settingsLater || run != settingsLaterRun || !window) return;
    if (!buildSettingsViewStep()) {
        QMetaObject::invokeMethod(
            window, [this, alive = lifetime(), run] {
                if (!alive.expired()) buildSettingsLaterStep(run);
            },
            Qt::QueuedConnection);
        return;
    }
    finishSettingsLater();
}

void WindowFrame::finishSettingsLater() {
    if (!settingsLater) return;
    // Any steps not made yet, at once (the tab is to show now).
    if (!settingsView || settingsViewBegun())
        while (!buildSettingsViewStep()) {
        }
    settingsLater = false;
    auto* column = window ? window->findChild<QWidget*>("column") : nullptr;
    auto* rows = column ? qobject_cast<QVBoxLayout*>(column->layout()) : nullptr;
    if (!rows || !settingsView) {
        dropReplacedWindows();
        return;
    }
    settingsView->setVisible(selectedTab == 2);
    rows->insertWidget(rows->count() - 1, settingsView, 1);  // above the bottom bar

    // The window holds the largest tab view alone: the Settings tab is
    // measured as the others were, alone in the column, within this turn
    // (nothing is drawn in between); the tab on screen gets back its view
    // and its focus.
    QWidget* focused = window->focusWidget();
    const std::pair<QWidget*, int> tabViews[] = {
        {monitorView, 0}, {cuesView, 1}, {recallView, 3}, {settingsView, 2}};
    for (const auto& [view, tag] : tabViews)
        if (view) view->setVisible(tag == 2);
    column->layout()->activate();
    windowNeeds = windowNeeds.expandedTo(window->minimumSizeHint());
    for (const auto& [view, tag] : tabViews)
        if (view) view->setVisible(tag == selectedTab);
    column->layout()->activate();
    if (focused && focused != window->focusWidget() && focused->isVisible()) focused->setFocus(Qt::OtherFocusReason);
    const int bar = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
    const QRect available = WindowPlacement::availableFor(window);
    const QRect visible =
        available.isEmpty() ? QRect() : ScreenFit::room(available, WindowPlacement::frameOf(window));
    window->setMinimumSize(WindowChrome::leastSize(
        windowNeeds.expandedTo(window->minimumSizeHint()).expandedTo(QSize(820, 440 + bar)), visible));

    refreshSettingsUI();
    if (selectedTab == 2) tabChanged();
    dropReplacedWindows();
}

void WindowFrame::dropReplacedWindows() {
    if (replacedWindows.empty() || takingApartReplaced) return;
    takingApartReplaced = true;
    QMetaObject::invokeMethod(
        qApp, [this, alive = lifetime()] {
            if (!alive.expired()) takeApartReplacedWindow();
        },
        Qt::QueuedConnection);
}

void WindowFrame::takeApartReplacedWindow() {
    takingApartReplaced = false;
    std::erase_if(replacedWindows, [](const QPointer<QMainWindow>& w) { return !w; });
    if (replacedWindows.empty()) return;
    // A window holds thousands of controls with a big show: deleting them
    // all at once would hold the messages waiting. Its content goes some
    // controls a turn, a part whole where it fits what is left of the
    // turn's share, the last laid out first; a part that does not fit is
    // taken apart only where it is a container of ours (a view with a
    // layout, a scroll area's page), never inside one of Qt's own controls.
    // The window itself goes last, as a deferred delete: a sheet on it may
    // still be running its own loop.
    QMainWindow* old = replacedWindows.front();
    int share = kReplacedPartsPerTurn;
    bool deleted = false;
    std::function<void(QWidget*)> trim = [&](QWidget* parent) {
        const QList<QWidget*> parts = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (auto it = parts.rbegin(); it != parts.rend() && share > 0; ++it) {
            QWidget* part = *it;
            if (part->isWindow()) continue;
            const int size = int(part->findChildren<QWidget*>().size()) + 1;
            auto* area = qobject_cast<QScrollArea*>(part);
            if (size > share && area && area->widget()) trim(area->widget());
            else if (size > share && !area && part->layout()) trim(part);
            else {
                share -= size;
                deleted = true;
                delete part;
            }
        }
    };
    if (QWidget* content = old->centralWidget()) trim(content);
    if (!deleted) {
        old->deleteLater();
        replacedWindows.erase(replacedWindows.begin());
    }
    if (!replacedWindows.empty()) dropReplacedWindows();
}

void WindowFrame::tabChanged() {
    // A window being made in steps shows the tab chosen at its swap; the
    // one on screen stays as it is until then.
    if (rebuildStaged) return;
    if (selectedTab == 2 && settingsLater) {
        finishSettingsLater();  // shows it as it ends
        return;
    }
    for (PlateButton* b : tabButtons) {
        if (!b) continue;
        b->setKind(b->property("tag").toInt() == selectedTab ? PlateButton::Kind::prominent
                                                             : PlateButton::Kind::normal);
    }
    const std::pair<QWidget*, int> views[] = {{monitorView, 0}, {cuesView, 1}, {recallView, 3}, {settingsView, 2}};
    for (const auto& [view, tag] : views)
        if (view) view->setVisible(tag == selectedTab);
    if (selectedTab == 3) {
        refreshRecall();
        // Its tiles were not touched while it was hidden: a fade that ended
        // meanwhile would stay lit.
        refreshRecallFlash();
    }
    for (QWidget* c : logChrome)
        if (c) c->setVisible(selectedTab == 0);
    placeWaitingAliasPage();
    updateCameraDiscovery();
    updateCameraRowClock();
    clampWindowToScreen();
    givePlacesBack();
}

void WindowFrame::tabTapped(PlateButton* button) {
    if (!button) return;
    // Ends any edit in progress.
    if (window) {
        if (QWidget* focus = window->focusWidget()) focus->clearFocus();
    }
    selectedTab = button->property("tag").toInt();
    tabChanged();
}

void WindowFrame::showWindow() {
    if (!window) return;
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Shown as it was left, but never minimized: showing a minimized window
    // leaves it in the dock, and raising it does nothing.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    givePlacesBack();  // a rebuild while the window was closed left them
}

bool WindowFrame::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!hasVisibleWindows) showWindow();
    return true;
}

void WindowFrame::clampWindowToScreen() {
    if (!window) return;
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame includes the title bar; the window is placed by its frame.
    const QRect frame = window->frameGeometry();
    const auto clamped = WindowChrome::clampedFrame(frame, screen->availableGeometry());
    if (!clamped) return;
    const QMargins edges(window->geometry().left() - frame.left(), window->geometry().top() - frame.top(),
                         frame.right() - window->geometry().right(), frame.bottom() - window->geometry().bottom());
    window->setGeometry(clamped->marginsRemoved(edges));
}

void WindowFrame::toggleMode() {
    Plate::setMode(Plate::mode() == Plate::Mode::day ? Plate::Mode::night : Plate::Mode::day);
    Plate::applyPalette();
    closeHelpWindow();
    rebuildUI();
}

void WindowFrame::stepScale(int delta) {
    const auto next = WindowChrome::steppedScale(Plate::scale(), delta);
    if (!next) return;
    Plate::setScale(*next);
    rebuildUI();
}
