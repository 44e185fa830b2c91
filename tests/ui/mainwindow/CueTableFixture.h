#pragma once
// The Cues tab of the Monitor's stand-in application, built in the plate's
// look and shown offscreen: its rows found by what they stand for, its cells
// by column, and clicks on the controls the table draws in its cells.
// The part first: Qt's keywords must not meet the engine's headers.
#include "ui/mainwindow/MonitorApp.h"

#include "ui/mainwindow/AppOnHome.h"
#include "ui/mainwindow/CueCells.h"
#include "ui/mainwindow/CueControls.h"
#include "ui/plate/Plate.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace cuetabletest {

inline CueEntry cue(std::string name, std::optional<std::string> group, bool enabled = true) {
    CueEntry e;
    e.name = std::move(name);
    e.group = std::move(group);
    e.enabled = enabled;
    e.trigger = trigger::OscAddress{.address = "/go"};
    e.actions = {action::LogMessage{.text = "hi"}};
    return e;
}

struct CueTable : mainwindowtest::PlatedAppOnHome<MonitorApp> {
    void build() {
        app.buildCuesView();
        app.cuesView->resize(1200, 700);
        app.cuesView->show();
        QApplication::processEvents();
    }
    int rowOf(const CueDisplayRow& wanted) const {
        for (std::size_t r = 0; r < app.cueDisplayRows.size(); ++r)
            if (app.cueDisplayRows[r] == wanted) return int(r);
        return -1;
    }
    int column(const char* id) const {
        for (int i = 0; i < int(std::size(CueCells::columns)); ++i)
            if (std::string(CueCells::columns[i].id) == id) return i;
        return -1;
    }
    template <class W>
    W* widgetAt(int row, const char* id) const {
        QWidget* w = app.cuesTable->indexWidget(app.cuesTable->model()->index(row, column(id)));
        if (!w) return nullptr;
        if (auto* direct = dynamic_cast<W*>(w)) return direct;
        for (auto* child : w->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<W*>(child)) return found;
        return nullptr;
    }
    // Where a control drawn in a cell lies, in the table's viewport.
    QPoint controlAt(int row, const char* id, CueControls::Part part) const {
        const QRect cell = app.cuesTable->visualRect(app.cuesTable->model()->index(row, column(id)));
        return CueControls::partRect(part, QRectF(cell), Plate::chipH()).center().toPoint();
    }
    // A click on a control, and the turn of the event loop it acts in.
    void click(int row, const char* id, CueControls::Part part, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(app.cuesTable->viewport(), Qt::LeftButton, keys, controlAt(row, id, part));
        QApplication::processEvents();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : app.rows) out.push_back(r.message);
        return out;
    }
};

}  // namespace cuetabletest
