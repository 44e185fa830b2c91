#pragma once
// The Settings tab's part of the application object: the tab itself
// (`settingsView`, built anew at every window build), the way to it
// (`showSettings`, `gotoNetworkSettings`), the apply cycle that carries the
// settings into the running parts (`applySettings`) and back into the
// controls (`refreshSettingsUI`), the login controls and the remote OSC
// status line. It builds on the cue table's rows and on OSC and MIDI input,
// which it configures. It reaches the window (its focus, a rebuild, the tab
// switch, its size on the screen) and the login item through hooks the
// shell answers. Main thread.
// The cue engine first: Qt's keywords must not meet its headers.
#include "engine/MIDIInput.h"
#include "engine/OSCInput.h"
#include "model/AliasReferences.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/settings/IfaceActivity.h"
#include "ui/settings/NetworkPageUI.h"
#include "ui/settings/WireDetail.h"

#include <QPointer>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ElidingLabel;
class ListenSectionView;
class MenuBuilder;
class MachineSectionView;
class MscOutView;
class PlateButton;
class PlateCheck;
class PlateField;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMessageBox;
class QToolButton;
class QWidget;
class RemotePageView;
class SettingsTableView;
class ShowSectionView;
struct Settings;
namespace AliasPagesUI {
enum class Section;
}  // namespace AliasPagesUI

class SettingsPage : public virtual CueRows, public virtual OSCInput, public virtual MIDIInput {
public:
    SettingsPage();
    ~SettingsPage() override;

    // ---- The tab (SettingsView.cpp), made at every window build: a bar of
    // sub-tab buttons over one scrolling page, where only the selected
    // sub-tab's group shows.
    QPointer<QWidget> settingsView;
    int settingsSubTab = 0;                              // kept across window builds
    std::vector<QPointer<PlateButton>> settingsSubTabs;  // a button's tag property is its index
    std::vector<QPointer<QWidget>> settingsGroupViews;
    std::vector<std::string> settingsSubTabNames;
    // False from the start of a build until the controls are filled.
    bool settingsUIReady = false;
    void buildSettingsView();
    // The same build in steps, each a fraction of the whole, so that a
    // rebuild of the window can make the tab in later turns of the event
    // loop while the rest of the window is already back on screen. Each
    // call makes the next step; true once `settingsView` is made. A build
    // given up before it ends (dropSettingsViewParts) deletes the parts made
    // so far that no view holds.
    bool buildSettingsViewStep();
    void dropSettingsViewParts();
    bool settingsViewBegun() const { return settingsViewStep > 0; }
    // The aliases page's sections and rows of the window being replaced are
    // no longer the ones in use.
    void forgetAliasSections();
    // Brings the Settings tab forward on the named sub-tab; a name that is
    // none leaves the sub-tab as it was.
    void showSettings(const std::string& sub);
    void gotoNetworkSettings() { showSettings("network"); }
    void settingsSubTabTapped(PlateButton* sender);
    // The listen sub-tab, its OSC-in port field in view and focused.
    void jumpToOSCInPort();
    QPointer<PlateField> oscInPortField;  // made by the listen page
    // A row whose button, at the trailing edge, goes to the next step.
    QWidget* nextStep(const std::string& target);
    // A button of a section's add and remove row: its title, object name
    // and tip, and the part's own action on a click.
    PlateButton* sectionButton(const std::string& title, const char* name, const std::string& tip,
                               void (SettingsPage::*action)());
    void nextStepTapped(PlateButton* sender);
    // A titled, framed section of a page.
    static QWidget* settingsSection(const std::string& title, const std::vector<QWidget*>& views);
    // Every on/off chip of the tab, emptied at each build.
    std::vector<QPointer<PlateCheck>> houseToggles;
    // An ON/OFF chip with its caption whose switch is an edit of the
    // settings; the chip and its row.
    std::pair<PlateCheck*, QWidget*> houseToggle(const std::string& caption, const std::string& tip);
    // A field whose end of editing (Return, or leaving it) is an edit of the
    // settings.
    void wireSettingsField(PlateField* field);

private:
    QPointer<QWidget> settingsContent;  // the scrolling page's host
    void selectSettingsSubTab(int index);
    void buildSettingsSections();
    QWidget* buildNetworkSection();
    QWidget* buildNetworkRow(const NetworkPageUI::Row& row);
    QWidget* buildCategoryHeader(const NetworkPageUI::CategoryPlan& category);
    NetworkPageUI::Controls networkControls;
    void takeNetworkControls();

public:
    // ---- The remote page (RemotePageView), on the remote sub-tab.
    QPointer<RemotePageView> remotePage;
    int settingsViewStep = 0;  // the next step of buildSettingsViewStep
    QPointer<QWidget> settingsNetworkPart, settingsAliasesPart;
    // The remote OSC fields' Apply lights while they differ from the show.
    void refreshRemoteApplyState();

    // ---- The listen, MSC out, show and this-machine sections, made at
    // every build (SettingsSections.cpp). Their controls send
    // settingsChanged; the beacon's interface popup stores its own choice.
    QPointer<ListenSectionView> listenSection;
    QPointer<MscOutView> mscOutSection;
    QPointer<ShowSectionView> showSection;
    QPointer<MachineSectionView> machineSection;
    void beaconInterfaceChanged();
    // The beacon popup lists "all interfaces" and the stored choice.
    void refreshBeaconInterfacePopup();

    // ---- The network page (SettingsNetwork.cpp): one row per interface,
    // grouped by category, with its master chip and three RX and three TX
    // chips; the virtual-network switch; the controls below the rows. Made
    // at every build from the interfaces read then; the chips follow this
    // machine's interface rules.
    struct IfaceRowChecks {
        std::string name;
        QPointer<PlateCheck> on;
        std::array<QPointer<PlateCheck>, 3> rx;  // OSC, Art-Net, sACN
        std::array<QPointer<PlateCheck>, 3> tx;
        NetworkPageUI::Chips chips() const;
    };
    std::vector<IfaceRowChecks> ifaceChecks;
    std::map<std::string, QPointer<QLabel>> ifaceActivity;  // filled by the activity refresh
    struct MatrixCategory {
        std::string label;
        std::vector<std::string> members;
    };
    std::vector<MatrixCategory> matrixCatList;
    std::vector<QPointer<QWidget>> virtualAreaRows, virtualAreaBulk;
    QPointer<PlateCheck> virtualAreaSwitch;
    QPointer<QLabel> virtualAreaNote;
    QPointer<QLabel> defaultTxLabel;
    QPointer<ElidingLabel> beaconWireLabel;
    QPointer<PlateField> sacnPrioField, sacnNameField;
    QPointer<PlateCheck> artnetLegacyCheck, sacnV4Check, sacnV6Check;
    QPointer<PlateButton> refreshInterfacesButton;
    // The interface set changed while a sheet or a typed edit was open: the
    // supervision tick rebuilds the window once neither is.
    bool hardwareChangePending = false;
    // The "All" or "None" button of the category last added to
    // matrixCatList, its tag naming that category.
    PlateButton* mkCatButton(const std::string& title, bool all);
    // The master chips of a category's rows on ("All", even tag) or off
    // ("None", odd tag); one edit of the settings.
    void categoryAllNone(int tag);
    // A row's six RX and TX chips usable only while its master chip is on.
    static void syncIfaceRowDim(const IfaceRowChecks& row);
    void showVirtualArea();
    void toggleVirtualNetworks();
    // Re-reads the interfaces and their names, rebinds, logs them and
    // rebuilds the window, or leaves the rebuild to the supervision tick
    // while a sheet or a typed edit is open.
    void refreshInterfaces();
    // The one title of an interface in every interface popup.
    static std::string ifaceMenuTitle(const NetInterface& iface);

    // ---- What the network page's rows show of the wire
    // (SettingsActivity.cpp): each chip's activity dot, each row's activity
    // label, the default-route line; and the report of one interface. Only
    // read from the listeners' and senders' evidence; nothing here changes a
    // setting.
    // What the display last saw of the sent-packet counts: kept across
    // rebuilds, so counts that grew while the page was hidden light at the
    // next refresh.
    IfaceActivity::TxSeen txSeen;
    // The one report kept open, and its one-second refresh.
    WireDetail wireDetail;
    // Label parts (text, ink, tooltip) the refreshes wrote: an idle page
    // writes none.
    int ifaceActivityWrites = 0;
    // The display tick's refresh: nothing unless the Settings tab is on
    // screen (whichever sub-tab) with its activity labels; the evidence is
    // read once for every row.
    void refreshIfaceActivity();
    // The same from evidence already read (the time included).
    void refreshIfaceActivity(const IfaceActivity::Evidence& evidence);
    // The report input of one interface from its row's chips and the
    // evidence; a presence map or ledger snapshot not given is read afresh.
    WireReport::Input wireInput(const std::string& iface, platform::MonoTime now,
                                const IfaceActivity::Presences* presence = nullptr,
                                const IfaceActivity::Ledger* tx = nullptr) const;
    // Notes the counts of some kinds sent on an interface; when any of them
    // last grew as the display saw it.
    std::optional<platform::MonoTime> txTouched(const std::string& iface, const std::vector<std::string>& kinds,
                                                const IfaceActivity::Sent& sent, platform::MonoTime now);
    // A click (either button) on a row's activity label: that interface's
    // report, under the label. A label that is no row's does nothing.
    void showWireDetail(QLabel* label);
    // Opens the report of an interface under the anchor, replacing the one
    // open; it reads fresh evidence every second while it stays open.
    WireDetailPopup* presentWireDetail(const std::string& iface, QWidget* anchor);
    // A row's activity label (either button) and its chips (the right
    // button) open its interface's report.
    void bindWireDetail(QLabel* activity, const IfaceRowChecks& checks);

    // ---- The aliases sub-tab: a row of category buttons over one page of
    // sections at a time (SettingsAliases*.cpp). The sections are made at
    // every build and moved in and out of the page as it changes.
    QWidget* buildAliasesSection();
    // The MIDI alias rows with their MSC lines (SettingsMIDIAliases*.cpp).
    QWidget* buildMIDIAliasSection();
    // The DMX alias rows and the OSC destination table
    // (SettingsDMXAliases*.cpp, SettingsDestinations*.cpp).
    QWidget* buildDMXAliasSection();
    QWidget* buildOSCDestinationSection();
    // The destination table shows the show's destinations again; a row being
    // edited is left as it is.
    void reloadDestTable();

    // ---- Editing in place (SettingsEditing*.cpp): the alias fields and the
    // Settings tables' text cells commit through here. A field is known by
    // its object name (the field identifier), its "tag" property (the row)
    // and, for a table cell, its columnID.
    void wireAliasField(PlateField* field);
    void controlTextDidBeginEditing(PlateField* field);
    void controlTextDidEndEditing(PlateField* field);

    // ---- The MIDI alias section (SettingsMIDIAliases*.cpp): one row per
    // alias with its MSC line under it, and add and remove. Its pop-ups and
    // chips act at once: a wiring pick saves this machine's record and
    // applies, a pick of the show's saves the show; its fields commit
    // through wireAliasField. A control's "tag" property is its alias's
    // index; a tag that is no index does nothing.
    struct MIDIEndpointNames {
        std::vector<std::string> sources, destinations;
    };
    // This machine's MIDI ports by name, in the system's order, through
    // MIDI input's name cache; the program's own source never among them.
    MIDIEndpointNames midiEndpointNames();
    QWidget* mscAddressRow(const MIDIAlias& alias, int index);
    // (Re)fills the formats-heard pull-down: its title and ticked items.
    static void fillMSCRxFormats(QToolButton* pulldown, const std::optional<MSCAddress::IDList>& formats);
    static std::optional<MSCAddress::IDList> toggledFormats(const std::optional<MSCAddress::IDList>& current, int code);
    void midiAliasInChanged(QComboBox* popup);
    void midiAliasOutChanged(QComboBox* popup);
    void midiAliasRXChanged(PlateCheck* chip);
    void midiAliasTXChanged(PlateCheck* chip);
    void midiAliasPCChanged(QComboBox* popup);
    void midiAliasMSCRxFormatPicked(QToolButton* pulldown, QAction* picked);
    void midiAliasMSCTxFormatPicked(QComboBox* popup);
    // A new alias, "alias N" by a name nothing of the show has yet; the
    // window rebuilt.
    void addMIDIAlias();
    // Asks about the last alias; on confirmation removes it and its wiring
    // only if the list still holds it there.
    void removeMIDIAlias();

    // ---- The alias rows of a window made in steps: the DMX and MIDI
    // sections are made without their rows, which follow a few a turn of
    // the event loop (makeOwedAliasRows), so no turn holds the messages
    // waiting behind it for long. Otherwise a section is made with its rows.
    bool aliasRowsInBatches = false;
    int aliasRowsMade = 0;  // DMX and MIDI alias rows made, each counted once
    bool aliasRowsOwed() const;
    // Makes up to `most` of the rows owed, in order; true once none is.
    bool makeOwedAliasRows(int most);

private:
    std::optional<std::size_t> midiAliasIndex(const QObject* control) const;
    QPointer<QWidget> dmxRowsBox, midiRowsBox;  // the sections taking rows
    std::size_t dmxRowsDone = 0, midiRowsDone = 0;
    double dmxPickerWidth = 0;  // one width for every row's interface pop-up
    MIDIEndpointNames midiPorts;  // read once per section
    void makeDMXAliasRow();
    void makeMIDIAliasRow();
    void midiAliasPortPicked(QComboBox* popup, bool input);
    void midiAliasWiringChanged(std::size_t index, const std::function<void(MIDIBinding&)>& change);

public:
    // ---- Alias names and what an edit in place stores
    // (SettingsAliasNames.cpp, SettingsEditing.cpp, SettingsEditingCommits.cpp).
    // Every alias and device name the show defines (AliasNamesUI).
    std::set<std::string> knownAliasNames() const override;
    // Carries a new name of one alias or device into what names the old one:
    // the cue fields that name that kind, the camera links (a DMX alias's
    // slot, a camera's camera), the open link sheet's camera and, for a DMX
    // alias or a destination, this machine's interface pin, which is copied
    // rather than moved while another of those two kinds keeps the old name.
    // A row says what followed. Neither the entry nor the show is saved: the
    // name commit does both, after this, while the entry still holds the old
    // name. Blanks at either end of the new name go; an empty or unchanged
    // name does nothing.
    void renameAlias(const std::string& oldName, const std::string& newName, AliasReferences::NameKind kind);
    // After a removal: a FAULT row when cues still name it.
    void reportRemovedAliasStillNamed(const std::string& name);
    // A typed entry the tab does not take, wherever it was typed: the FAULT
    // row, and the same words in an alert over the window that holds the
    // field (the tab's window when no field is given), where the operator
    // is looking. The caller has put the value in force back in the field.
    // The row comes at once; the alert opens in a later turn, once no mouse
    // button is held, so that the click that ended the edit ends first.
    // One alert at a time: a refusal while it shows, or before it opens, is
    // added to it. A window not on screen gets the row alone.
    void refuseEntry(QWidget* near, const std::string& source, const std::string& fault);
    QPointer<QMessageBox> settingsRefusal;
    // The name commit every name field and name cell shares. The typed name,
    // trimmed, when it is taken: the rename has run and the caller stores it,
    // then saves. None when nothing changes: an empty or unchanged name (the
    // field shows the stored one), or a name another alias or device has (a
    // FAULT row quoting it, and the field shows the stored one).
    std::optional<std::string> commitName(PlateField* field, const std::string& stored, AliasReferences::NameKind kind);

private:
    std::vector<std::string> refusalFaults;  // what the alert shows
    // The alias fields and the destination cells, by identifier and column.
    void commitAliasField(PlateField* field, const std::string& identifier, int tag);
    void commitMIDIAliasName(PlateField* field, std::size_t index);
    void commitDestinationCell(PlateField* field, const std::string& column, std::size_t index);

public:
    // ---- The alias pages (SettingsAliasPages*.cpp; decisions in
    // AliasPagesUI): category buttons over one page at a time, a row of
    // maker buttons on a page that covers several makers. The page and maker
    // last chosen outlive a rebuild of the window, not the process.
    struct AliasMakerDef {
        std::string name;
        std::vector<AliasPagesUI::Section> sections;
        std::vector<QPointer<QWidget>> views;  // one per section; empty until the section is made
    };
    struct AliasCategoryDef {
        std::string name;
        std::vector<AliasMakerDef> makers;
    };
    std::vector<AliasCategoryDef> aliasCategoryDefs;          // set at every build
    std::vector<QPointer<PlateButton>> aliasCategoryButtons;  // tag property: the page's index
    QPointer<QWidget> aliasCategoryHost;                      // shows the current page
    int aliasCategory = 0;
    std::map<int, int> aliasMaker;                         // page → the maker last chosen on it
    std::vector<QPointer<PlateButton>> aliasMakerButtons;  // the shown page's; tag property: the maker
    // The found-on-the-network pop-up of the page header, shown only on a
    // page whose category the catalogue has products of. Its menu is filled
    // afresh each time it opens, by the builder kept under "shown".
    QPointer<QToolButton> foundCategoryPopup;
    std::map<std::string, std::shared_ptr<MenuBuilder>> foundMenuBuilders;
    QWidget* foundPopup();
    // The found pop-up's menu again, for the category shown; nothing while
    // there is no pop-up.
    void refreshFoundPopups();
    // The menu of the found devices of a category, each one not in the show
    // an item that adds it.
    void buildFoundMenu(QMenu* menu, const std::string& category);
    // The found devices of a category, from every list.
    std::vector<FoundDevice> foundDevices(std::string_view category) const;
    // An add item picked: its device as listed now is added as its product;
    // a key that leads to neither does nothing.
    void addFoundFromMenu(QAction* item);
    // Adds a found device to the show (the device tables' part answers).
    virtual bool addFound(DeviceCatalog::AliasKind kind, const std::string& host, const std::string& name,
                          const std::optional<std::string>& mac, std::optional<int> port) = 0;
    // The one-line summary of the show's devices under the pages.
    QPointer<ElidingLabel> vhStatusLabel;
    // The status pass's summary into that label, as plain text, with its
    // tooltip (DeviceStatusCells.cpp); nothing before the tab is built.
    void showDeviceSummary(const std::string& text, const std::string& tooltip) override;
    // Shows a page with its remembered maker; an index outside the pages,
    // or no page frame, changes nothing.
    void showAliasCategory(int index);
    // The buttons' actions: the edit in progress ends (and stores) first.
    void aliasCategoryTapped(PlateButton* sender);
    void aliasMakerTapped(PlateButton* sender);
    // Tints the buttons of the categories where a device is not connected
    // or, for lighting, a DMX alias is silent.
    void refreshAliasCategoryMarks() override;
    // The name of the page shown.
    std::string shownAliasCategory() const;
    // A section with a row of controls per alias is made when its page
    // first shows, not with the window: a page placed while the aliases
    // sub-tab is hidden waits, and is made here once the sub-tab shows.
    void placeWaitingAliasPage();

private:
    // Holds the sections no page shows, hidden, so they keep their state.
    QPointer<QWidget> aliasSectionPark;
    // Every section made in this build, by kind: each is made once.
    std::map<AliasPagesUI::Section, QPointer<QWidget>> aliasSectionViews;
    bool aliasPageWaiting = false;  // the page shown lacks sections not made yet
    bool aliasPagesShowing() const;
    QWidget* buildAliasSectionView(AliasPagesUI::Section section);
    // The page into the host; false when there is none to show. The window
    // is kept on its screen by the caller, not while the tab is built.
    bool placeAliasPage(int index);

public:
    // ---- DMX aliases and OSC destinations (SettingsDMXAliases.cpp,
    // SettingsDestinations.cpp; decisions in DMXAliasRowsUI and
    // DestinationTableUI). A DMX row's controls and a destination's
    // interface pop-up carry their index in the "tag" property and each
    // interface pop-up item the interface it stands for as its data; pins
    // are this machine's, under the alias's or destination's name.
    std::vector<QPointer<PlateField>> dmxNameFields, dmxUniverseFields;
    std::vector<QPointer<QComboBox>> dmxNetPopups, dmxIfacePopups;
    QPointer<PlateButton> addDMXAliasButton, removeDMXAliasButton;
    QPointer<SettingsTableView> destTable;
    QPointer<PlateButton> addDestinationButton, removeDestinationButton;
    // The network picked stores its word; the document is saved.
    void dmxAliasNetChanged(QComboBox* sender);
    // The interface picked pins the alias (or "default route" unpins it);
    // this machine's record is saved and the settings applied.
    void dmxAliasIfaceChanged(QComboBox* sender);
    void addDMXAlias();
    // Asks first, naming the last alias; at the answer removes it only if
    // the list still ends with it.
    void removeDMXAlias();
    // The pin of the destination in the sender's row; the document is saved,
    // nothing applied (the pins are read as each cue runs).
    void destIfaceChanged(QComboBox* sender);
    // The interface an interface pop-up shows pins the name ("default route"
    // or "auto", the first item, unpins it); nothing is saved here.
    void pinPicked(const std::string& name, const QComboBox* popup);
    // A new row, its name cell in edit.
    void addDestination();
    // Asks first, naming the selected row; at the answer removes it only if
    // that row still holds that name.
    void removeDestination();

    // ---- The apply cycle (SettingsApply.cpp, SettingsRead.cpp)
    // An operator's edit of any control: every control there is read into
    // the show, the show saved and applied, and one row sums it up. Nothing
    // before the controls have been filled. (A setting whose control is not
    // on the tab stays as stored.)
    void settingsChanged();
    // The summary row's message.
    static std::string settingsSummary(const Settings& s);
    // The settings into the running parts (SettingsApplySteps.cpp): the
    // health beacon, the send gate, OSC input, DMX and every kind of device
    // client, then the device status.
    void applySettings() override;
    // The network page's line of where the beacon's messages went; nothing
    // while the page has no such line. Virtual so that a stand-in sees it
    // asked for.
    virtual void refreshBeaconWireLabel();
    // The model into every control, the destination and device tables
    // among them; nothing before the tab is built.
    void refreshSettingsUI() override;

    // ---- This machine's record (SettingsMachine.cpp)
    // Saves the machine record, written off the main thread. A store that
    // cannot be written is said in a FAULT row once the write has failed;
    // the change still holds for this run.
    void saveMachineRecord();
    // The launch controls' choice. When it differs from the record (not set
    // counts as off), both are stored, the record saved and the login item
    // written or removed; otherwise nothing happens.
    void takeLaunchSettings(bool login, bool menuBar);

    // ---- This machine's launch controls, made by the tab; the shell's
    // login item writes its state into the status label.
    QPointer<PlateCheck> loginCheck;
    QPointer<QLabel> loginStatusLabel;
    QPointer<QComboBox> launchModePopup;

    // ---- The remote OSC status line, shown as plain text.
    QPointer<QLabel> remoteOSCStatusLabel;
    void showRemoteOSCStatus() override;

    // ---- What the window answers.
    // A sheet is up on the window, or a field is being typed in.
    virtual bool settingsWindowBusy() const = 0;
    // Ends any editing in the window: the focused field gives up its focus.
    virtual void settingsEndEditing() = 0;
    // Builds the window anew (its controls are made again and refilled).
    virtual void rebuildUI() = 0;
    // Shows the main window's tab (0 Monitor, 1 Cues, 2 Settings, 3 Recall).
    virtual void settingsShowTab(int tab) = 0;
    // The Settings tab is the main window's selected tab.
    virtual bool settingsTabShown() const = 0;
    // Keeps the window on its screen after its content changed size.
    virtual void clampWindowToScreen() = 0;
    // Writes (or removes) the desktop's autostart entry of this program.
    virtual void syncLoginItem(bool remove) = 0;
    // The login item's state as the status line says it.
    virtual std::string loginItemStatusText() = 0;
    // Opens the desktop's list of programs started at login.
    virtual void openLoginItemsSettings() = 0;

    // ---- What the device tables' part answers.
    // The section of a device kind, for the alias pages.
    virtual QWidget* buildDeviceSection(AliasPagesUI::Section section) = 0;
    // The commit of an edited table cell whose column is not the OSC
    // destination table's (a tag of at least 0, a column given).
    virtual void commitDeviceCell(PlateField* field, const std::string& identifier, const std::string& column,
                                  int tag) = 0;
    // The device tables, the camera-link sheet, the found table and the scan
    // interfaces filled again from the show and this machine: a refresh of
    // the controls shows a device made elsewhere (from the cue editor) at once.
    virtual void reloadDeviceSections() = 0;

    // ---- What the shell answers.
    // The show's file, none while it has none.
    virtual std::optional<std::filesystem::path> showFile() const = 0;
    // Device browsing stops and starts again if the window wants it, so it
    // follows the virtual-network choice.
    virtual void restartDeviceBrowsing() = 0;
};
