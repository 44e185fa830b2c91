// The Settings tab: its frame (the sub-tab bar over one scrolling page, the
// groups, the footnote) and the way to it and between its sub-tabs.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/FlippedStackHost.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateBox.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MachineSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/RemotePageView.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/ShowSectionView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

SettingsPage::SettingsPage() = default;
SettingsPage::~SettingsPage() = default;

namespace {

constexpr const char* kSettingsSubTabTag = "subTab";

}  // namespace

QWidget* SettingsPage::settingsSection(const std::string& title, const std::vector<QWidget*>& views) {
    QColor fill = Plate::cell();
    fill.setAlphaF(0.45F);
    auto* box = new PlateBox(fill, Plate::frameLine());
    box->setObjectName("settingsSectionBox");
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(10);
    for (QWidget* view : views) inner->addWidget(view);

    auto* section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    stack->addWidget(PlateLabels::caption(QString::fromStdString(title)));
    stack->addWidget(box);
    return section;
}

QWidget* SettingsPage::nextStep(const std::string& target) {
    auto* button =
        new PlateButton(QString::fromStdString(SettingsFrame::nextStepTitle(target)), PlateButton::Kind::quiet);
    button->setObjectName(QString::fromStdString(SettingsFrame::nextStepIdentifier(target)));
    button->setToolTip(QString::fromStdString(SettingsFrame::nextStepTip(target)));
    QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
        if (!alive.expired()) nextStepTapped(button);
    });
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QWidget);  // free space, given way by tameSpacers
    line->addWidget(button);
    return row;
}

PlateButton* SettingsPage::sectionButton(const std::string& title, const char* name, const std::string& tip,
                                         void (SettingsPage::*action)()) {
    auto* button = new PlateButton(QString::fromStdString(title));
    button->setObjectName(name);
    button->setToolTip(QString::fromStdString(tip));
    QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), action] {
        if (!alive.expired()) (this->*action)();
    });
    return button;
}

void SettingsPage::buildSettingsView() {
    dropSettingsViewParts();
    while (!buildSettingsViewStep()) {
    }
}

void SettingsPage::dropSettingsViewParts() {
    // Parts made by the steps so far that no view holds yet.
    if (settingsViewStep > 0)
        for (QWidget* part : std::initializer_list<QWidget*>{listenSection, mscOutSection, showSection, machineSection,
                                                             remotePage, settingsNetworkPart, settingsAliasesPart})
            if (part && !part->parentWidget()) delete part;
    settingsViewStep = 0;
}

bool SettingsPage::buildSettingsViewStep() {
    // The steps: the sections and the remote page; the network page; the
    // aliases page; the frame around them, which takes the parts made
    // before it.
    const int step = settingsViewStep++;
    if (step == 0) {
        settingsUIReady = false;
        houseToggles.clear();
        settingsNetworkPart = nullptr;
        settingsAliasesPart = nullptr;
        buildSettingsSections();
        auto* remote = new RemotePageView;
        remotePage = remote;
        remoteOSCStatusLabel = remote->statusLabel();
        remote->onChange = [this, alive = lifetime()] {
            if (!alive.expired()) settingsChanged();
        };
        remote->onAddressTyped = [this, alive = lifetime()] {
            if (!alive.expired()) refreshRemoteApplyState();
        };
        remote->onJumpToOSCInPort = [this, alive = lifetime()] {
            if (!alive.expired()) jumpToOSCInPort();
        };
        return false;
    }
    if (step == 1) {
        settingsNetworkPart = buildNetworkSection();
        return false;
    }
    if (step == 2) {
        settingsAliasesPart = buildAliasesSection();
        return false;
    }
    settingsViewStep = 0;
    const auto& tabs = SettingsFrame::subTabs();
    RemotePageView* remote = remotePage;
    const std::vector<std::vector<QWidget*>> groups{
        {settingsNetworkPart, nextStep("listen")},
        {settingsSection(ListenSectionUI::title, {listenSection}), nextStep("aliases")},
        {settingsAliasesPart, nextStep("cues")},
        {settingsSection(RemotePageUI::title, {remote})},
        {settingsSection(ShowSectionUI::title, {showSection}),
         settingsSection(MachineSectionUI::title, {machineSection})},
    };
    auto* footnote = PlateLabels::wrapped(
        QString::fromUtf8(SettingsFrame::footnote.data(), static_cast<qsizetype>(SettingsFrame::footnote.size())), 640,
        10, Plate::inkFaint());
    footnote->setObjectName("settingsFootnote");

    settingsGroupViews.clear();
    settingsSubTabs.clear();
    settingsSubTabNames.clear();
    if (settingsSubTab < 0 || settingsSubTab >= SettingsFrame::subTabCount) settingsSubTab = 0;

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    for (int i = 0; i < SettingsFrame::subTabCount; ++i) {
        const auto& tab = tabs[static_cast<std::size_t>(i)];
        settingsSubTabNames.emplace_back(tab.name);
        auto* group = new QWidget;
        group->setObjectName(QString("settingsGroup:") +
                             QString::fromUtf8(tab.name.data(), qsizetype(tab.name.size())));
        auto* stack = new QVBoxLayout(group);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(14);
        for (QWidget* view : groups[static_cast<std::size_t>(i)]) stack->addWidget(view);
        // Only hidden here: shown before it has a parent, it would be a
        // window of its own, on screen and taking the focus from the window
        // the operator works in, until the tab is framed (turns later when
        // the tab is made in steps). Not hidden, it shows with its parent.
        if (i != settingsSubTab) group->hide();
        settingsGroupViews.emplace_back(group);
        content->addWidget(group);

        auto* button = new PlateButton(QString::fromUtf8(tab.name.data(), qsizetype(tab.name.size())),
                                       i == settingsSubTab ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
        button->setProperty(kSettingsSubTabTag, i);
        button->setToolTip(QString::fromUtf8(tab.tooltip.data(), qsizetype(tab.tooltip.size())));
        button->setFixedHeight(static_cast<int>(std::lround(Plate::ctrlH())));
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
            if (!alive.expired()) settingsSubTabTapped(button);
        });
        settingsSubTabs.emplace_back(button);
        bar->addWidget(button);
    }
    bar->addWidget(new QWidget);  // free space, given way by tameSpacers
    content->addWidget(footnote);

    auto* host = new FlippedStackHost(content);
    settingsContent = host;
    auto* scroll = new QScrollArea;
    scroll->setObjectName("settingsScroll");
    scroll->setWidget(host);
    scroll->setWidgetResizable(true);  // as wide as the area: the page never scrolls sideways
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);

    auto* view = new QWidget;
    view->setObjectName("settingsView");
    auto* whole = new QVBoxLayout(view);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(10);
    whole->addLayout(bar);
    whole->addWidget(scroll, 1);
    PlateWidths::tameSpacers(view);
    settingsView = view;
    return true;
}

void SettingsPage::selectSettingsSubTab(int index) {
    settingsSubTab = index;
    for (std::size_t i = 0; i < settingsSubTabs.size(); ++i)
        if (settingsSubTabs[i])
            settingsSubTabs[i]->setKind(int(i) == index ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
    for (std::size_t i = 0; i < settingsGroupViews.size(); ++i)
        if (settingsGroupViews[i]) settingsGroupViews[i]->setHidden(int(i) != index);
    placeWaitingAliasPage();
    clampWindowToScreen();
}

void SettingsPage::settingsSubTabTapped(PlateButton* sender) {
    if (!sender) return;
    selectSettingsSubTab(sender->property(kSettingsSubTabTag).toInt());
}

void SettingsPage::showSettings(const std::string& sub) {
    // Any field being typed in gives up its edit first, which stores it.
    settingsEndEditing();
    settingsShowTab(2);
    std::optional<int> index;
    for (std::size_t i = 0; i < settingsSubTabNames.size(); ++i)
        if (settingsSubTabNames[i] == sub) {
            index = int(i);
            break;
        }
    if (!index || *index >= int(settingsSubTabs.size())) return;
    selectSettingsSubTab(*index);
}

void SettingsPage::nextStepTapped(PlateButton* sender) {
    settingsEndEditing();
    if (!sender) return;
    const std::string target = SettingsFrame::nextStepTarget(sender->objectName().toStdString());
    if (target == "cues") {
        settingsShowTab(1);
        return;
    }
    showSettings(target);
}

void SettingsPage::jumpToOSCInPort() {
    settingsShowTab(2);
    if (const auto index = SettingsFrame::subTabIndex("listen"); index && *index < int(settingsSubTabs.size()))
        selectSettingsSubTab(*index);
    if (!oscInPortField) return;
    for (QWidget* up = settingsContent ? settingsContent->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            scroll->ensureWidgetVisible(oscInPortField, 60, 60);
            break;
        }
    oscInPortField->setFocus(Qt::OtherFocusReason);
}
