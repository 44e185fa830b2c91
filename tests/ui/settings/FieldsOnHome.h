#pragma once
// The Settings part on a temporary home with a window of fields wired to
// its commits as the tab wires them, and the operator's hand on them: focus,
// and a text typed over the field's own, then Return.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/settings/SettingsApp.h"

#include "ui/plate/PlateField.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace settingstest {

struct FieldsOnHome : mainwindowtest::AppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    void SetUp() override {
        host->setLayout(new QVBoxLayout);
        host->resize(400, 300);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    // A field as the sections make it: its identifier, its row and, for a
    // cell, its column; wired to the commits. Without a parent it goes into
    // the window.
    PlateField* field(const std::string& identifier, int tag, const std::string& column = {},
                      QWidget* parent = nullptr) {
        auto* f = new PlateField;
        f->setObjectName(QString::fromStdString(identifier));
        f->setProperty("tag", tag);
        if (!column.empty()) f->columnID = QString::fromStdString(column);
        if (!parent) host->layout()->addWidget(f);
        app.wireAliasField(f);
        return f;
    }

    // The operator answers the alert of a refused entry before going on.
    void dismissRefusal() {
        if (!app.settingsRefusal) return;
        app.settingsRefusal->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app.settingsRefusal; }));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    void focus(PlateField* f) {
        dismissRefusal();
        f->setFocus();
        ASSERT_TRUE(testsupport::waitUntil([&] { return f->hasFocus(); }));
    }

    // The operator's hand: the field's text replaced by `typed`, then Return.
    void type(PlateField* f, const std::string& typed) {
        f->selectAll();
        if (typed.empty()) QTest::keyClick(f, Qt::Key_Delete);
        else QTest::keyClicks(f, QString::fromStdString(typed));
        QTest::keyClick(f, Qt::Key_Return);
    }
};

}  // namespace settingstest
