#pragma once
// The main window's frame, the application object's part that holds the
// window itself: its tabs, the header (title, tab buttons, the gate, the
// status line, the red border), the banner, the bottom bar, the main menu
// and the tray item. It builds on the tab views' parts (the Monitor, the
// cue table and the Recall page) and answers their questions about the
// window: which tab shows, the Cues tab brought forward, the recall grid on
// screen. What it needs of the rest of the shell (the documents, the session
// log, quitting, the settings, the sheets) it asks through the pure calls
// at the end, which the application object answers.
//
// Every view field is set anew by each window build; no view from before a
// rebuild is used after.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/editor/CueEditor.h"
#include "ui/mainwindow/RecallPage.h"
#include "ui/mainwindow/TablePlace.h"
#include "ui/settings/DeviceTables.h"
#include "ui/windows/GPIOWindows.h"
#include "ui/windows/UniverseWindows.h"

#include "platform/Dispatch.h"
#include "shell/BannerChoice.h"
#include "shell/StatusItemPlan.h"

#include <QPointer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ElidingLabel;
class PassThroughView;
class PlateButton;
class QColor;
class QMainWindow;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QWidget;
class SheetShade;

// The Universe windows' part (ui/windows/UniverseWindows.h) and the GPIO
// window's (ui/windows/GPIOWindows.h) are below the frame: its menu items
// open them.
class WindowFrame : public virtual RecallPage,
                    public virtual CueEditor,
                    public virtual DeviceTables,
                    public virtual UniverseWindows,
                    public virtual GPIOWindows {
public:
    WindowFrame();
    ~WindowFrame() override;

    // ---- The window and its tabs (WindowFrame.cpp)
    QPointer<QMainWindow> window;  // built by start-up; closing it only hides it
    int selectedTab = 0;           // 0 Monitor, 1 Cues, 2 Settings, 3 Recall
    bool showWindowOnSetup = true;
    bool activateOnSetup = true;
    bool discoveryBrowsing = false;
    std::vector<QPointer<PlateButton>> tabButtons;  // in the order made: Settings, Cues, Recall, Monitor
    QPointer<PlateButton> enableButton;
    QPointer<PassThroughView> disabledBorder;  // the red frame while DISABLED
    QPointer<ElidingLabel> statusLabel;
    std::vector<QPointer<QWidget>> logChrome;  // the bottom-bar controls of the Monitor tab
private:
    // The window and its tab views; with viewsMade, around the tab views a
    // build in steps made already, returned without being shown or taking
    // over from the window on screen.
    QMainWindow* buildWindow(bool withSettings, bool viewsMade = false);

public:
    void setupWindow();
    void rebuildUI() override;
    // A rebuild while the Settings tab is not on screen puts the window back
    // without it, then makes the tab a step a turn of the event loop (so no
    // turn holds the messages waiting behind it for long) and the window
    // that was replaced goes after; the tab is made at once when it is to
    // show before that.
    bool settingsLater = false;  // the Settings tab of this window is still being made
    int settingsLaterRun = 0;    // which rebuild the steps on their way belong to
    QSize windowNeeds;           // the least size the tab views made so far ask, each alone
    std::vector<QPointer<QMainWindow>> replacedWindows;  // go once the Settings tab is made
    void buildSettingsLaterStep(int run);
    void finishSettingsLater();
    // Takes the replaced windows apart, some controls a turn.
    void dropReplacedWindows();
    static constexpr int kReplacedPartsPerTurn = 200;
    bool takingApartReplaced = false;
    void takeApartReplacedWindow();
    void tabChanged();
    void tabTapped(PlateButton* button);
    void showWindow();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void clampWindowToScreen() override;
    void toggleMode();
    void stepScale(int delta);
    void scaleDownTapped() { stepScale(-1); }
    void scaleUpTapped() { stepScale(+1); }
    // The tab views' questions about the window (WindowFrameTabs.cpp).
    bool cuesTabShowing() const override;
    RecallGridView* recallGridShown() override;
    void showCuesTab() override;  // a cue made from a monitor row
    void recallShowTab(int tab) override;
    void settingsShowTab(int tab) override;
    bool settingsTabShown() const override { return selectedTab == 2; }
    void settingsEndEditing() override;
    // Where the operator left the tab views (WindowFramePlaces.cpp): the
    // Monitor's and the cue table's rows, the Settings page's scroll. Taken
    // before a rebuild; each goes back to its new view as its tab shows, as
    // only a view on screen is laid out to scroll.
    struct KeptPlaces {
        std::optional<TablePlace::Monitor> monitor;
        std::optional<TablePlace::Cues> cues;
        std::optional<int> settingsScroll;
    };
    KeptPlaces keptPlaces;  // what is not given back yet
    KeptPlaces placesNow() const;
    void givePlacesBack();

    // A rebuild while the Settings tab is on screen, where the tab would
    // have to be made at once: the window on screen stays in charge while
    // the new one is made behind it, a part a turn (the Monitor; the cues;
    // Recall; the Settings tab's parts; the alias rows a few at a time; the
    // frame; its filling), then takes its place in one short turn, and the
    // old one goes a turn later. A rebuild asked meanwhile starts afresh;
    // finishRebuildNow makes what is owed at once.
    //
    // Nothing the operator does on the window on screen meanwhile is lost:
    // the gate's button and keys act at once (they read no view); any other
    // click or key first makes the rest of the new window at once, so that
    // what it runs finds every view whole, then acts where the operator
    // aimed it. The swap waits until the operator is done there: no button
    // held down, no pop-up or sheet open on the old window.
    static constexpr int kAliasRowsPerTurn = 8;
    static constexpr int kStagedSwapStep = 10;  // the steps before it make the window, it swaps
    bool rebuildStaged = false;  // a window is being made behind the one on screen
    int stagedStep = 0;
    int stagedRun = 0;
    bool stagedSwapWaiting = false;  // made, waiting for the operator to be done with the old window
    QPointer<QMainWindow> windowBeingMade;  // once framed
    KeptPlaces stagedPlaces;                 // the places of the window on screen
    // The gate's button and red border the operator sees until the swap.
    QPointer<PlateButton> shownGate;
    QPointer<PassThroughView> shownBorder;
    class StagedInputFilter;
    std::unique_ptr<StagedInputFilter> stagedInput;
    void startStagedRebuild();
    void runStagedStep(int run);
    bool stageOneStep();  // true once the new window has taken over
    void makeStagedWindowWhole();  // every step before the swap, now
    bool stagedSwapWaits() const;
    void resumeStagedSwap();
    void fillRebuiltWindow();
    void swapStagedWindow();
    void endStaging();
    void dropStagedBuild();
    // Whatever a rebuild still owes (a window being made, a Settings tab
    // still to come), made now.
    void finishRebuildNow();

    // ---- The header and the banner (WindowFrameHeader.cpp,
    // WindowFrameBanner.cpp), drawn afresh from the state of the moment.
    QPointer<QWidget> ifaceBanner;
    QPointer<ElidingLabel> ifaceBannerLabel;
    QPointer<PlateButton> bannerFixBtn;
    std::optional<std::string> bannerText;
    std::optional<std::string> bannerFault;  // for the beacon and the tray dot
    bool bannerWarn = false;
    void refreshHeader() override;
    void refreshBanner() override;

    // ---- The main menu (WindowFrameMenu.cpp): built once, before any
    // window, and kept here: every window build shows these same menus, so
    // a key has one action however often the window is rebuilt.
    std::vector<std::unique_ptr<QMenu>> mainMenus;
    std::unique_ptr<QObject> keysBeforeFields;  // the gate's keys reach the menu from a focused field
    void setupMenu();
    void installMenus(QMainWindow* window);  // ends every window build
    QPointer<QMessageBox> aboutBox;
    void showAbout();
    void focusFind();  // the Monitor tab, ready to find

    // ---- Sheets over the window (WindowFrameShade.cpp): a sheet, an alert
    // or a dialog keeps the windows under it from being used, all but the
    // gate's button, its menu items, its keys and the tray's row.
    std::unique_ptr<SheetShade> sheetShade;  // made with the first window
    void installSheetShade();
    bool windowShaded() const;                    // something modal stands over the main window
    static bool isGateControl(const QWidget* w);  // the gate's button (or a part of it), on any window

    // ---- The tray item (WindowFrameStatusItem.cpp): a dot in the colour of
    // the show's state, and a menu of plain rows. Without a tray on this
    // desktop there is none, and the supervision tick adds it once a tray
    // appears.
    using StatusDot = StatusItemPlan::StatusDot;
    std::unique_ptr<QMenu> statusMenu;
    std::unique_ptr<QSystemTrayIcon> statusItem;             // shows statusMenu, so it goes first
    std::unique_ptr<platform::TimerSource> faultBlinkTimer;  // only while the dot shows a fault
    std::chrono::milliseconds faultBlinkInterval{600};
    bool faultBlinkOn = false;
    std::optional<std::string> lastDotKey;
    bool noTrayNoted = false;  // the operator was told there is no tray
    // What the menu's rows show now: they are made again only when this
    // changes, never under the operator's pointer for a blink of the dot.
    struct StatusMenuShown {
        std::vector<StatusItemPlan::MenuRow> rows;
        bool day = false;  // the marks' colours are the plate's
        bool operator==(const StatusMenuShown&) const = default;
    };
    std::optional<StatusMenuShown> statusMenuShown;
    void setupStatusItem();
    bool menuBarItemAvailable() const;  // a tray is there to bring the window back from
    StatusDot statusDot() const;
    static QColor dotColour(StatusDot dot, bool blinkOn);
    void refreshStatusDot();
    void blinkStatusDot();
    void paintStatusDot(StatusDot dot);
    void rebuildStatusMenu();

    // ---- What the frame asks of the rest of the shell; the application
    // object answers.
    // The banner's facts about the show itself: its file, whether it is
    // empty, the last failed save.
    virtual void showBannerInputs(BannerChoice::Inputs& in) const = 0;
    virtual void newDoc() = 0;
    virtual void openDoc() = 0;
    virtual void saveDoc() = 0;
    virtual void saveDocAs() = 0;
    virtual void openLogFolder() = 0;
    virtual void openLogFile() = 0;
    virtual void collectSupportReport() = 0;
    virtual void terminate() = 0;  // every quit request
    // Device browsing, which follows the Settings tab.
    virtual void updateCameraDiscovery() = 0;
    // Runs the work once no sheet is up on the window.
    virtual void whenNoSheet(std::function<void()> work) = 0;
    virtual bool sheetIsUp() const = 0;  // a sheet, a file panel or another dialog on the window
    // The Help menu's manual and quick reference; a new plate mode closes
    // the quick reference, which is built anew in the new colours.
    virtual void openManual() = 0;
    virtual void showHelp() = 0;
    virtual void closeHelpWindow() = 0;
};
