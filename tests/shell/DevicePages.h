#pragma once
// The device tables as an operator reaches them in the real window: the
// alias page of a category and maker, a table's cells, its buttons by name,
// the confirmation sheet's texts and buttons, and the modal HELO password
// dialog answered from inside its own loop.
#include "shell/AppDelegate.h"
#include "shell/HouseSheet.h"
#include "support/TestSupport.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace devicepages {

// Shows the aliases page of a category and, on a page of several makers,
// the maker's. False when either button is missing.
inline bool showPage(AppDelegate& app, const std::string& category, const std::string& maker = {}) {
    app.showSettings("aliases");
    PlateButton* page = nullptr;
    for (const auto& b : app.aliasCategoryButtons)
        if (b && b->text().toStdString() == category) page = b;
    if (!page) return false;
    QTest::mouseClick(page, Qt::LeftButton);
    if (maker.empty() || app.aliasMakerButtons.empty()) return true;
    for (const auto& b : app.aliasMakerButtons)
        if (b && b->text().compare(QString::fromStdString(maker), Qt::CaseInsensitive) == 0) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// A button of the window by its object name.
inline PlateButton* namedButton(const AppDelegate& app, const char* name) {
    return app.window ? app.window->findChild<PlateButton*>(name) : nullptr;
}

inline PlateField* textCell(const SettingsTableView* table, int row, const std::string& column) {
    return table ? qobject_cast<PlateField*>(table->cellWidget(row, column)) : nullptr;
}

// Replaces a field's text as typed and ends the edit with Return.
inline void typeAndReturn(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

inline std::string sheetText(const HouseSheet* sheet, const char* part) {
    auto* l = sheet ? sheet->findChild<QLabel*>(part) : nullptr;
    return l ? l->text().toStdString() : std::string("(no ") + part + ")";
}

// A button of a dialog or sheet by its title.
inline QAbstractButton* titled(const QWidget* parent, const QString& title) {
    if (!parent) return nullptr;
    for (auto* b : parent->findChildren<QAbstractButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

inline std::vector<std::string> titles(const QWidget* parent) {
    std::vector<std::string> out;
    if (parent)
        for (auto* b : parent->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(parent)) out.push_back(b->text().toStdString());
    return out;
}

// Every text a dialog shows, one label a line.
inline std::string shownTexts(const QWidget* dialog) {
    std::string out;
    if (dialog)
        for (auto* l : dialog->findChildren<QLabel*>())
            if (l->isVisibleTo(dialog) && !l->text().isEmpty()) out += l->text().toStdString() + "\n";
    return out;
}

// Presses the HELO password button and, once the dialog is up (inside its
// own modal loop, or after the press when it opens without one), hands it
// to `act`, which answers it. True when the dialog came up and has gone.
inline bool answerHeloPassword(AppDelegate& app, const std::function<void(QDialog*)>& act) {
    PlateButton* password = namedButton(app, "heloPassword");
    if (!password) return false;
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog* dialog = app.heloPasswordDialog.data();
        if (answered || !dialog || !dialog->isVisible()) return;
        answered = true;
        poll.stop();
        act(dialog);
    });
    poll.start();
    QTest::mouseClick(password, Qt::LeftButton);
    const bool came = testsupport::waitUntil([&] { return answered; });
    poll.stop();
    return came &&
           testsupport::waitUntil([&] { return !app.heloPasswordDialog || !app.heloPasswordDialog->isVisible(); });
}

}  // namespace devicepages
