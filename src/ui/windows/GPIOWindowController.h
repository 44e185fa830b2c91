#pragma once
// The GPIO window: one GPIO box of the show at a time, chosen in a picker
// or by its block in an overview strip of every box, with a table of its
// inputs and one of its relays. The operator names channels, sets each
// input's debounce, picks each relay's contact and puts channels on the
// Monitor page's strip; the window never switches a relay. It reads the
// show and the live boxes, and writes, only through the closures its
// opener sets. Its 0.1 s tick holds the controller weakly and reloads only
// the live columns, so a field being typed in keeps its text.
#include "model/GPIOBoxDef.h"
#include "model/GPIOChannel.h"
#include "ui/mainwindow/GPIORowModel.h"
#include "ui/mainwindow/GPIOView.h"
#include "ui/plate/Plate.h"
#include "ui/windows/LiveWindow.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GPIOStripView;
class PlateField;
class QComboBox;
class QLabel;
class QScrollArea;
class QTableView;
class QTimer;

// The window itself: its closing is the controller's to handle.
using GPIOWindow = LiveWindow;

// The rows and headings of one of the window's tables; every cell is an
// index widget the controller fills.
class GPIOTableModel : public QAbstractTableModel {
public:
    struct Column {
        const char* id;
        const char* title;
        double base;
    };
    explicit GPIOTableModel(const std::vector<Column>& columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), columns(columns) {}
    const std::vector<Column>& columns;
    // The rows the table shows: changed only by reset.
    int rows = 0;
    void reset(int count) {
        beginResetModel();
        rows = count;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class GPIOWindowController : public std::enable_shared_from_this<GPIOWindowController> {
public:
    using Column = GPIOTableModel::Column;
    static constexpr int rowsShown = 8;
    static constexpr int overviewRowsShown = 2;
    static constexpr double monChipW = 44;
    static constexpr double contactChipW = 48;
    static const std::vector<Column>& inCols();
    static const std::vector<Column>& rlCols();
    static QString inputsTip();
    static QString relaysTip();

    // A column heading: the title upper-cased, in the headings' caps.
    static QString heading(const std::string& title);
    static Plate::TextAttributes headingAttributes();
    static double columnWidth(const std::string& id, const std::string& title, double base);

    // Builds the window; does not show it.
    GPIOWindowController();
    ~GPIOWindowController();
    GPIOWindowController(const GPIOWindowController&) = delete;
    GPIOWindowController& operator=(const GPIOWindowController&) = delete;

    // Owned here: kept when closed, gone with the controller.
    std::unique_ptr<GPIOWindow> window;
    QComboBox* boxPicker = nullptr;
    QLabel* stateLabel = nullptr;
    GPIOStripView* overview = nullptr;
    QTableView* inTable = nullptr;
    QTableView* relayTable = nullptr;
    GPIOTableModel* inModel = nullptr;
    GPIOTableModel* relayModel = nullptr;
    QScrollArea* overviewScroll = nullptr;
    QScrollArea* tablesScroll = nullptr;  // the tables and the note, scrolling where the screen is small
    QLabel* note = nullptr;
    QPointer<QTimer> timer;

    std::function<void(const std::string& box, bool on)> onMonitorToggle = [](const std::string&, bool) {};
    std::function<std::vector<GPIOBoxDef>()> boxes = [] { return std::vector<GPIOBoxDef>{}; };
    std::function<std::optional<GPIOLive>(const std::string& box)> live = [](const std::string&) {
        return std::optional<GPIOLive>{};
    };
    // One channel's settings to store; the channel is counted from 1.
    std::function<void(const std::string& box, bool isInput, std::int64_t channel, const GPIOChannel&)> onEdit =
        [](const std::string&, bool, std::int64_t, const GPIOChannel&) {};
    std::function<void()> onClose = [] {};

    std::optional<GPIOBoxDef> current;
    std::vector<GPIORowModel> inRows;
    std::vector<GPIORowModel> relayRows;

    // Chooses the box, shows the window in front and starts the tick.
    void show(const std::optional<std::string>& box);
    // Refills the picker and chooses the box: `select`, else the one shown
    // while it is still there, else the first.
    void refreshBoxes(const std::optional<std::string>& select);
    void reloadRows(bool all);
    void tick() { reloadRows(false); }
    // The picker's action.
    void pickedBox();

    // The cells' actions; tag is the row.
    void toggleInputMonitor(int tag) { toggleChannelMonitor(true, tag + 1); }
    void toggleRelayMonitor(int tag) { toggleChannelMonitor(false, tag + 1); }
    void toggleChannelMonitor(bool input, std::int64_t channel);
    void toggleContact(int tag);
    // The overview's Monitor switch for a whole box.
    void toggleMonitor(const std::string& box);
    // Commits a name or a debounce when its field's editing ends.
    void fieldEditEnded(PlateField* field);
    // Stops the tick and tells the opener.
    void windowWillClose();

    // The cell of one column and row, made or reused and filled.
    QWidget* cell(QTableView* table, int column, int row);
    // The widget in a cell, or null.
    QWidget* cellAt(QTableView* table, const std::string& id, int row) const;

    // What the tables did, for those who check the tick does no more.
    int tableReloads = 0;
    int columnReloads = 0;

private:
    GPIOTableModel* modelOf(QTableView* table) const;
    void reloadTable(QTableView* table, int rows);
    void reloadColumn(QTableView* table, const char* id, int rows);
    void edit(bool isInput, std::int64_t channel, const GPIOChannel& settings);
};
