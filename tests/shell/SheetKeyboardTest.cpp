// Whose the keyboard is while sheets are up, decided from the windows alone:
// the topmost sheet over the window the operator clicked; and the keyboard
// handed back to it when the window beneath becomes the active one. (A menu
// opened beneath keeps it until it closes: tests/shell/xcb, where the menu
// opens on the click as the desktop delivers it.)
#include "shell/SheetShade.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace sheetkeyboard {

struct SheetKeyboard : ::testing::Test {
    SheetShade shade{[](const QWidget*) { return false; }};
    SheetKeyboard() { qApp->installEventFilter(&shade); }
    ~SheetKeyboard() override { qApp->removeEventFilter(&shade); }

    static void openOn(QDialog& dialog, Qt::WindowModality modality) {
        dialog.setWindowModality(modality);
        dialog.show();
    }
    // What the program has queued so far, handled.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

}  // namespace sheetkeyboard

using namespace sheetkeyboard;

TEST_F(SheetKeyboard, TheTopmostSheetOverAWindowHoldsItsKeyboard) {
    QWidget main;
    main.show();
    QWidget universe;  // a window of its own, opened from nothing
    universe.show();
    EXPECT_EQ(shade.keyHolder(&main), nullptr);

    QDialog editor(&main);
    openOn(editor, Qt::WindowModal);
    EXPECT_EQ(shade.keyHolder(&main), &editor);
    EXPECT_EQ(shade.keyHolder(&editor), nullptr);
    EXPECT_EQ(shade.keyHolder(&universe), nullptr);

    // An alert over the sheet: it holds the keyboard of both windows under it.
    QDialog alert(&editor);
    openOn(alert, Qt::WindowModal);
    EXPECT_EQ(shade.keyHolder(&main), &alert);
    EXPECT_EQ(shade.keyHolder(&editor), &alert);
    EXPECT_EQ(shade.keyHolder(&alert), nullptr);

    // An application-modal dialog over them all (an alias made inline):
    // every other window's keyboard is its own.
    QDialog inlineAlias(&editor);
    openOn(inlineAlias, Qt::ApplicationModal);
    for (QWidget* w : std::initializer_list<QWidget*>{&main, &editor, &alert, &universe})
        EXPECT_EQ(shade.keyHolder(w), &inlineAlias) << w->metaObject()->className();
    EXPECT_EQ(shade.keyHolder(&inlineAlias), nullptr);

    // Each closing hands the keyboard down to the sheet beneath.
    inlineAlias.hide();
    EXPECT_EQ(shade.keyHolder(&main), &alert);
    alert.hide();
    EXPECT_EQ(shade.keyHolder(&main), &editor);
    editor.hide();
    EXPECT_EQ(shade.keyHolder(&main), nullptr);
}

TEST_F(SheetKeyboard, TheWindowBeneathBecomingActiveHandsTheKeyboardBackToTheSheet) {
    QWidget main;
    main.show();
    QDialog editor(&main);
    openOn(editor, Qt::WindowModal);
    editor.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor.isActiveWindow(); }));

    // A click on the window beneath: the window system makes it the active one.
    main.activateWindow();
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isActiveWindow(); }));

    // The window after an alert over the sheet closed: the sheet again.
    QDialog alert(&editor);
    openOn(alert, Qt::WindowModal);
    alert.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return alert.isActiveWindow(); }));
    main.activateWindow();
    EXPECT_TRUE(testsupport::waitUntil([&] { return alert.isActiveWindow(); }));
    alert.hide();
    main.activateWindow();
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isActiveWindow(); }));
}

TEST_F(SheetKeyboard, WithoutASheetTheWindowKeepsItsKeyboard) {
    QWidget main;
    main.show();
    QWidget universe;
    universe.show();
    QDialog sheetOnMain(&main);
    openOn(sheetOnMain, Qt::WindowModal);
    // A window that no sheet stands over keeps the keyboard it was given.
    universe.activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return universe.isActiveWindow(); }));
    settle();
    EXPECT_TRUE(universe.isActiveWindow());
    EXPECT_EQ(shade.keyHolder(&universe), nullptr);
}
