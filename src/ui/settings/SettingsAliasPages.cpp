// The aliases sub-tab's frame: the category buttons and the introduction
// over one page of sections, the maker buttons of a page that covers
// several makers, and the device summary under it. The sections are made
// once per build (those with a row per alias when their page first shows);
// a page change moves them between the page and a hidden holder, so a
// hidden page keeps what its controls hold.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/MscOutUI.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/SettingsLayout.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* kAliasPageTag = "tag";

QString aliasPagesText(const std::string& s) { return QString::fromStdString(s); }

// A one-line faint label that gives way to the window down to its floor,
// cut at its end; its tip keeps the whole text.
ElidingLabel* aliasPagesFaintLine(const std::string& text, double size) {
    auto* label = new ElidingLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(Plate::mono(size));
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, Plate::inkFaint());
    label->setPalette(ink);
    label->setText(aliasPagesText(text));
    SettingsLayout::singleLine(label);
    return label;
}

}  // namespace

QWidget* SettingsPage::buildAliasSectionView(AliasPagesUI::Section section) {
    using S = AliasPagesUI::Section;
    switch (section) {
        case S::oscDestinations:
            return buildOSCDestinationSection();
        case S::midiAliases:
            return buildMIDIAliasSection();
        case S::dmxAliases:
            return buildDMXAliasSection();
        case S::mscOut:
            return settingsSection(MscOutUI::title, {mscOutSection.data()});
        default:
            break;
    }
    return buildDeviceSection(section);
}

QWidget* SettingsPage::buildAliasesSection() {
    using AliasPagesUI::Section;
    auto* intro = aliasPagesFaintLine(AliasPagesUI::intro, 10);
    intro->setObjectName("aliasIntro");
    intro->setToolTip(SettingsLayout::plainTip(AliasPagesUI::introTip));
    PlateWidths::giveWidth(intro, 560 * Plate::scale(), 120);

    // Every section once, in the order of the pages; a section that two
    // makers shared would still be one view. The sections with a row per
    // alias wait for their page.
    forgetAliasSections();
    auto& made = aliasSectionViews;
    for (const auto& category : AliasPagesUI::pages()) {
        AliasCategoryDef def{category.name, {}};
        for (const auto& maker : category.makers) {
            AliasMakerDef shown{maker.name, maker.sections, {}};
            for (const Section section : maker.sections) {
                auto& view = made[section];
                if (!view && !AliasPagesUI::madeWhenShown(section)) view = buildAliasSectionView(section);
                shown.views.push_back(view);
            }
            def.makers.push_back(std::move(shown));
        }
        aliasCategoryDefs.push_back(std::move(def));
    }

    aliasCategoryButtons.clear();
    auto* header = new QWidget;
    header->setObjectName("aliasHeader");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < int(aliasCategoryDefs.size()); ++i) {
        const std::string& name = aliasCategoryDefs[std::size_t(i)].name;
        auto* button = new PlateButton(aliasPagesText(name),
                                       i == aliasCategory ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
        button->setObjectName(aliasPagesText("aliasCategory:" + name));
        button->setProperty(kAliasPageTag, i);
        if (const auto tip = AliasPagesUI::categoryTip(name)) button->setToolTip(aliasPagesText(*tip));
        button->setFixedHeight(static_cast<int>(std::lround(Plate::ctrlH())));
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
            if (!alive.expired()) aliasCategoryTapped(button);
        });
        aliasCategoryButtons.emplace_back(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    auto* gap = new QWidget;
    gap->setFixedWidth(16);
    row->addWidget(gap);
    row->addWidget(intro, 0, Qt::AlignVCenter);
    row->addWidget(new QWidget);  // free space, given way by tameSpacers
    row->addWidget(foundPopup(), 0, Qt::AlignVCenter);

    auto* host = new QWidget;
    host->setObjectName("aliasCategoryHost");
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    aliasCategoryHost = host;

    auto* status = aliasPagesFaintLine({}, 10.5);
    status->setObjectName("vhStatusLabel");
    PlateWidths::yieldsToWindow(status, 160);
    vhStatusLabel = status;
    auto* statusRow = new QWidget;
    auto* statusLine = new QHBoxLayout(statusRow);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->addWidget(status, 1);
    statusLine->addWidget(new QWidget);

    QWidget* section = settingsSection(AliasPagesUI::sectionTitle, {header, host, statusRow});

    // The sections wait here, hidden, until a page shows them.
    auto* park = new QWidget(section);
    park->setObjectName("aliasSectionPark");
    park->hide();
    aliasSectionPark = park;
    for (const auto& [kind, view] : made)
        if (view) view->setParent(park);

    // A page remembered from an earlier build whose index no longer holds
    // shows the first page.
    if (!placeAliasPage(aliasCategory)) placeAliasPage(0);
    return section;
}

void SettingsPage::forgetAliasSections() {
    aliasCategoryDefs.clear();
    aliasMakerButtons.clear();
    aliasSectionViews.clear();
    aliasPageWaiting = false;
    // The last window's rows go with it, made again or not.
    dmxNameFields.clear();
    dmxUniverseFields.clear();
    dmxNetPopups.clear();
    dmxIfacePopups.clear();
    addDMXAliasButton = nullptr;
    removeDMXAliasButton = nullptr;
    dmxRowsBox = nullptr;
    midiRowsBox = nullptr;
    dmxRowsDone = 0;
    midiRowsDone = 0;
}

bool SettingsPage::aliasRowsOwed() const {
    return (dmxRowsBox && dmxRowsDone < doc.settings.dmxAliases.size()) ||
           (midiRowsBox && midiRowsDone < doc.settings.midiAliases.size());
}

bool SettingsPage::makeOwedAliasRows(int most) {
    for (int made = 0; made < most && aliasRowsOwed(); ++made) {
        if (dmxRowsBox && dmxRowsDone < doc.settings.dmxAliases.size()) makeDMXAliasRow();
        else makeMIDIAliasRow();
    }
    return !aliasRowsOwed();
}

bool SettingsPage::aliasPagesShowing() const {
    return settingsTabShown() && SettingsFrame::subTabIndex("aliases") == settingsSubTab;
}

void SettingsPage::placeWaitingAliasPage() {
    if (aliasPageWaiting && aliasPagesShowing()) placeAliasPage(aliasCategory);
}

void SettingsPage::showAliasCategory(int index) {
    if (placeAliasPage(index)) clampWindowToScreen();
}

bool SettingsPage::placeAliasPage(int index) {
    if (!aliasCategoryHost) return false;
    const auto page = AliasPagesUI::page(index, aliasMaker, DeviceCatalog::products());
    if (!page || index >= int(aliasCategoryDefs.size())) return false;
    aliasCategory = index;
    for (std::size_t i = 0; i < aliasCategoryButtons.size(); ++i)
        if (aliasCategoryButtons[i])
            aliasCategoryButtons[i]->setKind(int(i) == index ? PlateButton::Kind::prominent
                                                             : PlateButton::Kind::normal);
    if (foundCategoryPopup) foundCategoryPopup->setVisible(page->foundPopup);
    refreshFoundPopups();

    // The sections of the page shown so far go back to the holder before
    // its page goes, so they outlive it.
    for (const auto& [kind, view] : aliasSectionViews)
        if (view && aliasSectionPark && view->parentWidget() != aliasSectionPark) view->setParent(aliasSectionPark);

    // The page's sections not made yet are made now if it is to be seen;
    // while the aliases sub-tab is hidden the page waits for it.
    AliasCategoryDef& category = aliasCategoryDefs[std::size_t(index)];
    aliasPageWaiting = false;
    if (page->maker < int(category.makers.size())) {
        AliasMakerDef& maker = category.makers[std::size_t(page->maker)];
        const bool showing = aliasPagesShowing();
        for (std::size_t i = 0; i < maker.sections.size() && i < maker.views.size(); ++i) {
            if (maker.views[i]) continue;
            auto& view = aliasSectionViews[maker.sections[i]];
            if (!view && showing) view = buildAliasSectionView(maker.sections[i]);
            maker.views[i] = view;
            if (!view) aliasPageWaiting = true;
        }
    }
    std::vector<QWidget*> shown;
    aliasMakerButtons.clear();
    if (!page->makerButtons.empty()) {
        auto* makerRow = new QWidget;
        makerRow->setObjectName("aliasMakerRow");
        auto* line = new QHBoxLayout(makerRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (int m = 0; m < int(page->makerButtons.size()); ++m) {
            const std::string& name = page->makerButtons[std::size_t(m)];
            auto* button = new PlateButton(aliasPagesText(name),
                                           m == page->maker ? PlateButton::Kind::prominent : PlateButton::Kind::normal);
            button->setObjectName(aliasPagesText("aliasMaker:" + name));
            button->setProperty(kAliasPageTag, m);
            button->setToolTip(aliasPagesText(AliasPagesUI::makerTip(name, category.name)));
            QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
                if (!alive.expired()) aliasMakerTapped(button);
            });
            aliasMakerButtons.emplace_back(button);
            line->addWidget(button, 0, Qt::AlignVCenter);
        }
        line->addWidget(new QWidget);  // free space, given way by tameSpacers
        shown.push_back(makerRow);
    } else if (page->makerCaption) {
        auto* caption = PlateLabels::caption(aliasPagesText(*page->makerCaption));
        caption->setObjectName("aliasMakerCaption");
        shown.push_back(caption);
    }
    if (page->maker < int(category.makers.size()))
        for (const auto& view : category.makers[std::size_t(page->maker)].views)
            if (view) shown.push_back(view);

    QWidget* content = SettingsLayout::fullWidthStack(shown);
    content->setObjectName("aliasPage");
    SettingsLayout::show(content, aliasCategoryHost);
    // Shown now, not at the event loop's next turn: whatever reads the page
    // after the click finds it in place.
    for (QWidget* view : shown) view->show();
    content->show();
    PlateWidths::tameSpacers(content);

    refreshAliasCategoryMarks();
    return true;
}

void SettingsPage::aliasCategoryTapped(PlateButton* sender) {
    // The field being typed in stores its text while its page still shows.
    settingsEndEditing();
    if (!sender) return;
    showAliasCategory(sender->property(kAliasPageTag).toInt());
}

void SettingsPage::aliasMakerTapped(PlateButton* sender) {
    settingsEndEditing();
    if (!sender) return;
    aliasMaker[aliasCategory] = sender->property(kAliasPageTag).toInt();
    showAliasCategory(aliasCategory);
}

std::string SettingsPage::shownAliasCategory() const {
    if (aliasCategory < 0 || aliasCategory >= int(aliasCategoryDefs.size())) return {};
    return aliasCategoryDefs[std::size_t(aliasCategory)].name;
}
