#pragma once
// The Recall tab's part of the application object: the page of buttons
// that fire cues by hand, EDIT mode and the grid's size, the button dialog,
// the press (two-state buttons included), and each button's face, read back
// from the device clients every time it is drawn. It builds on the cue
// table's rows (and with them the cue engine that fires). Main thread.
// The cue engine first: Qt's keywords must not meet its headers.
#include "ui/mainwindow/CueRows.h"

#include "devices/show/ModbusClient.h"
#include "model/CueEntry.h"
#include "model/GPIOBoxDef.h"
#include "model/RecallButton.h"
#include "model/RecallFace.h"
#include "model/RecallGrid.h"
#include "model/RecallPress.h"
#include "model/Uuid.h"
#include "ui/mainwindow/RecallLamp.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ElidingLabel;
class PlateButton;
class PlateField;
class QAbstractButton;
class QComboBox;
class QWidget;
class RecallGridView;

class RecallPage : public virtual CueRows {
public:
    RecallPage();
    ~RecallPage() override;

    static constexpr const char* recallDisabledNote =
        "the show is DISABLED: triggers send nothing — these buttons still send";
    // A size wish that gives way to the window's own size.
    static constexpr int givesToWindow = 49;
    // The button dialog's answers: Done, and its three buttons that hand over
    // to a cue pick or clear the second cue.
    static constexpr int recallSheetDone = 1000;
    static constexpr int recallSheetChangeCue = 7101;
    static constexpr int recallSheetPickSecond = 7102;
    static constexpr int recallSheetClearSecond = 7103;

    // ---- The page (RecallPageView.cpp), made at every window build.
    QPointer<QWidget> recallView;
    QPointer<RecallGridView> recallGridView;
    QPointer<PlateButton> recallEditButton;
    QPointer<QWidget> recallSizeRow;
    QPointer<PlateField> recallRowsField, recallColsField;
    QPointer<ElidingLabel> recallNoteLabel;
    bool recallEditing = false;  // not saved: off at launch

    void buildRecallView();
    // Numbers, steppers, note and tiles in line with the show and the mode;
    // nothing before the page is built.
    void refreshRecall() override;
    // The faces again from the device clients, while the tab is on screen.
    void refreshRecallFaces() override;
    void toggleRecallEdit();
    void recallRowsMore();
    void recallRowsFewer();
    void recallColsMore();
    void recallColsFewer();
    void removeRecall(const RecallButton& button);
    // Another show has replaced the one in memory (a new show, another
    // opened): a cue pick and EDIT mode belong to the grid they began on,
    // so both end, and the pick's banner goes with them.
    void recallShowReplaced();
    // The common end of every edit: the change on the stored grid (or the
    // grid a show without one shows), saved, the tiles rebuilt, the page
    // refreshed.
    void mutateRecall(const std::function<void(RecallGrid&)>& change);
    // The stored grid, or the one a show without a stored grid shows.
    RecallGrid recallGridOrDefault() const;
    // The note line's text and whether it warns, for the grid and the mode.
    struct RecallNote {
        std::string text;
        bool warn = false;
    };
    static RecallNote recallNote(const RecallGrid& grid, bool editing, bool showEnabled);

    // ---- The press (RecallPress.cpp)
    std::optional<CueEntry> recallNextCue(const RecallButton& button) const;
    void pressRecall(const RecallButton& button);

    // ---- Faces and lamps (RecallFaces.cpp, RecallTargets.cpp)
    std::optional<CueEntry> recallCue(const RecallButton& button) const;
    std::optional<CueEntry> recallSecondCue(const RecallButton& button) const;
    std::vector<RecallLamp::Target> recallTargets(const CueEntry& cue) const;
    // One channel of a GPIO box: the reading answers the channel's as-asked
    // value (none while unread) and its word.
    using GPIOReading =
        std::function<std::pair<std::optional<bool>, std::string>(const ModbusClient::Snapshot&, const GPIOBoxDef&)>;
    std::optional<RecallLamp::Target> gpioTarget(const std::string& device, const GPIOReading& reading) const;
    RecallLamp::Lamp recallLamp(const CueEntry& cue) const;
    RecallFace recallFace(const RecallButton& button) const;

    // ---- The button dialog (RecallSheet.cpp, RecallDialog.cpp)
    struct RecallSheet {
        QWidget* view = nullptr;
        PlateField* name = nullptr;
        std::array<PlateField*, 3> lines{};
        QComboBox* colour = nullptr;
        QComboBox* active = nullptr;
        PlateField* glyph = nullptr;
    };
    RecallSheet recallSheet(const RecallButton& button);
    struct RecallSecondWords {
        std::string name;
        std::string note;
        bool warn = false;
    };
    RecallSecondWords recallSecondWords(const RecallButton& button) const;
    // The three dialog buttons: the run ends with the button's tag.
    void recallSheetButton(QAbstractButton* sender);
    void applyRecallSheet(const RecallButton& button, const std::string& name, const std::vector<std::string>& lines,
                          const std::optional<std::string>& colour, const std::optional<std::string>& active,
                          const std::string& glyph);
    // Runs the button dialog for a button (a double-click in EDIT mode).
    void renameRecall(const RecallButton& button);
    // The dialog while it runs; the shell counts it as a sheet on the window.
    QPointer<QDialog> recallDialog;
    // A pick begun from the page or the dialog (pendingRecallPick, kept
    // with the cue table that completes it): the Cues tab, the banner.
    void beginRecallPick(const RecallPick& pick);
    // The pick ends without a choice; the tab stays.
    void cancelRecallPick();
    // The banner's Cancel: no choice, back to the Recall tab.
    void cancelRecallPickTapped() override;
    // A click on a cue row completes the pick (RecallCuePick.cpp): the grid
    // changed and saved, the Recall tab again. A second cue equal to the
    // first, or a new button for a full grid, keeps the pick open.
    bool finishRecallPick(int cueRow) override;
    // What the banner says while a pick is pending.
    std::string recallPickText(const RecallPick& pick) const;
    // Shows, hides and words the Cues tab's pick banner.
    void refreshCuePickBanner() override;

    // Hooks the window overrides: show a tab of the main window; the dialog
    // has ended (work held back while it ran may go).
    virtual void recallShowTab(int tab) = 0;
    virtual void recallDialogEnded() = 0;
};
