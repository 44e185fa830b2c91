// The tab views until their own tabs are built: the Cues tab's Test Mode
// chip and test log; empty Recall and Settings views. Each builder sets its
// view fields anew. (The Monitor tab is the Monitor part's own.)
#include "shell/AppDelegate.h"

#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

void AppDelegate::buildCuesView() {
    auto* view = new QWidget;
    view->setObjectName("cuesView");
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chip = new PlateButton("Test Mode");
    chip->setObjectName("testModeButton");
    chip->setIsToggle(true);
    chip->setToggledOn(testMode);
    QObject::connect(chip, &PlateButton::clicked, chip, [this] { toggleTestMode(); });
    column->addWidget(chip, 0, Qt::AlignLeft);
    auto* testLog = new QPlainTextEdit;
    testLog->setObjectName("testLogScroll");
    testLog->setReadOnly(true);
    PlateLabels::styleTextView(testLog);
    testLog->setVisible(testMode);
    testLog->setPlainText(QString::fromStdString(this->testLog));
    column->addWidget(testLog, 1);
    column->addStretch(1);
    cuesView = view;
    testModeButton = chip;
    testLogScroll = testLog;
}

void AppDelegate::buildRecallView() {
    auto* view = new QWidget;
    view->setObjectName("recallView");
    recallView = view;
}

void AppDelegate::buildSettingsView() {
    auto* view = new QWidget;
    view->setObjectName("settingsView");
    settingsView = view;
}

bool AppDelegate::cuesTabShowing() const { return selectedTab == 1 && cuesView && !cuesView->isHidden(); }

RecallGridView* AppDelegate::recallGridShown() {
    // The Recall tab has no grid yet.
    return nullptr;
}
