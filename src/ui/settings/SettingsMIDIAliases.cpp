// The MIDI alias section's widgets: a row per alias (name, its "in" and
// "out" ports of this machine, RX and TX, how the device counts programs,
// its default channel), its MSC line under it, and the add and remove
// buttons. What each shows comes from MIDIAliasRowsUI; the port lists are
// read once per build of the tab.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/MIDIAliasRowsUI.h"
#include "ui/settings/SettingsLayout.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

namespace RowsUI = MIDIAliasRowsUI;

QString midiAliasText(const std::string& s) { return QString::fromStdString(s); }

int midiAliasPoints(double pointsAtScale1) { return static_cast<int>(std::lround(pointsAtScale1 * Plate::scale())); }

// Port names come from other programs and devices: tool tips and items
// show them as written.
QComboBox* midiAliasPopup(const RowPopup& p, int tag) {
    auto* box = new QComboBox;
    box->setFont(Plate::mono(10));
    box->setToolTip(SettingsLayout::plainTip(p.tooltip));
    SettingsLayout::showPopup(box, p);
    box->setProperty("tag", tag);
    // The list shows whole names even where the pop-up has given way.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 16);
    return box;
}

PlateField* midiAliasField(const std::string& identifier, const std::string& text, const std::string& placeholder,
                           const std::string& tip, double width, int tag) {
    auto* field = new PlateField(midiAliasText(text));
    PlateLabels::styleField(field);
    field->setObjectName(midiAliasText(identifier));
    field->setProperty("tag", tag);
    field->setPlaceholderText(midiAliasText(placeholder));
    field->setToolTip(midiAliasText(tip));
    field->setFixedWidth(midiAliasPoints(width));
    return field;
}

QWidget* midiAliasLine(const std::vector<QWidget*>& views) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The port pop-ups take room to spare first, up to their preferred
    // width; what is left stays empty at the end.
    for (QWidget* view : views) {
        const bool port = view->objectName() == "aliasin" || view->objectName() == "aliasout";
        line->addWidget(view, port ? 1000 : 0, Qt::AlignVCenter);
    }
    line->addWidget(new QWidget, 1);
    return row;
}

// Keeps a view of the MSC line as wide as a port pop-up of the row above,
// less what stands beside it, so the line's "in" and "out" parts stay under
// the pop-ups when those give way to a narrow window.
class MIDIAliasWidthFollower : public QObject {
public:
    MIDIAliasWidthFollower(QWidget* leader, QWidget* follower, int besides)
        : QObject(follower), follower_(follower), besides_(besides) {
        leader->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && follower_) {
            const int width = static_cast<QWidget*>(watched)->width() - besides_;
            follower_->setFixedWidth(std::max(width, 24));
        }
        return false;
    }

private:
    QPointer<QWidget> follower_;
    int besides_;
};

}  // namespace

SettingsPage::MIDIEndpointNames SettingsPage::midiEndpointNames() {
    // Before MIDI input is set up, the system the program will use; its
    // names then go into the same cache MIDI input names ports by.
    if (!midiSystem) midiSystem = platform::MidiSystem::shared();
    MIDIEndpointNames out;
    if (!midiSystem || midiSystem->missingReason()) return out;
    // The program's own virtual source is known by its endpoint as well as
    // by the show's name for it.
    const platform::MidiEndpointRef own = midiOut ? midiOut->virtualSource() : 0;
    std::vector<std::string> sources, destinations;
    for (const auto ref : midiSystem->sources())
        if (own == 0 || ref != own) sources.push_back(endpointName(ref));
    for (const auto ref : midiSystem->destinations()) destinations.push_back(endpointName(ref));
    const std::string& ownName = doc.settings.midiOutName;
    out.sources = RowsUI::listedPorts(sources, ownName);
    out.destinations = RowsUI::listedPorts(destinations, ownName);
    return out;
}

QWidget* SettingsPage::buildMIDIAliasSection() {
    midiPorts = midiEndpointNames();
    midiRowsDone = 0;
    const auto& aliases = doc.settings.midiAliases;

    std::vector<QWidget*> views;
    auto* body = PlateLabels::wrapped(midiAliasText(RowsUI::bodyText), 600, 10.5);
    views.push_back(body);
    if (aliases.empty()) views.push_back(PlateLabels::caption(midiAliasText(RowsUI::emptyCaption)));

    auto* add = sectionButton(RowsUI::addTitle, "addMIDIAlias", RowsUI::addTip, &SettingsPage::addMIDIAlias);
    auto* remove =
        sectionButton(RowsUI::removeTitle, "removeMIDIAlias", RowsUI::removeTip, &SettingsPage::removeMIDIAlias);
    views.push_back(midiAliasLine({add, remove}));

    QWidget* section = SettingsLayout::settingsSubBox(views);
    section->setObjectName("midiAliasSection");
    PlateWidths::tameSpacers(section);
    midiRowsBox = section;
    // The rows go between the body and the buttons: all now, or a few a
    // turn when the window is being made in steps.
    if (!aliasRowsInBatches)
        while (midiRowsDone < aliases.size()) makeMIDIAliasRow();
    return section;
}

void SettingsPage::makeMIDIAliasRow() {
    const auto& aliases = doc.settings.midiAliases;
    auto* lines = midiRowsBox ? qobject_cast<QBoxLayout*>(midiRowsBox->layout()) : nullptr;
    if (!lines || midiRowsDone >= aliases.size()) return;
    const std::size_t i = midiRowsDone++;
    const auto& ports = midiPorts;
    const MIDIAlias& alias = aliases[i];
    const int tag = static_cast<int>(i);
    const auto bound = machine.midiBindings.find(alias.name);
    const MIDIBinding binding = bound != machine.midiBindings.end() ? bound->second : MIDIBinding();

    auto* name = midiAliasField("aliasname", alias.name, RowsUI::namePlaceholder, RowsUI::nameTip, 150, tag);
    wireAliasField(name);

    const auto portPopup = [&](const std::vector<std::string>& names, const std::optional<std::string>& current,
                               const std::string& tip, bool input) {
        const auto plan = RowsUI::portPopup(names, current, tip);
        QComboBox* box = midiAliasPopup(plan.popup, tag);
        for (int item = 0; item < box->count(); ++item)
            if (const auto& port = plan.ports[static_cast<std::size_t>(item)])
                box->setItemData(item, midiAliasText(*port));
        box->setObjectName(input ? "aliasin" : "aliasout");
        QPointer<QComboBox> guarded(box);
        QObject::connect(box, &QComboBox::activated, box, [this, guarded, input](int) {
            if (!guarded) return;
            if (input) midiAliasInChanged(guarded);
            else midiAliasOutChanged(guarded);
        });
        PlateWidths::giveWidth(box, 210 * Plate::scale(), 130);
        return box;
    };
    QComboBox* in = portPopup(ports.sources, binding.inPort, RowsUI::inTip, true);
    QComboBox* out = portPopup(ports.destinations, binding.outPort, RowsUI::outTip, false);

    const auto chip = [&](const char* title, bool on, const QColor& tint, const std::string& tip,
                          const char* identifier) {
        auto* c = new PlateCheck(title);
        c->setObjectName(identifier);
        c->setProperty("tag", tag);
        c->setStateTint(tint);
        c->setState(on ? Qt::Checked : Qt::Unchecked);
        c->setToolTip(midiAliasText(tip));
        return c;
    };
    PlateCheck* rx = chip("RX", binding.rx, Plate::ok(), RowsUI::rxTip, "aliasrx");
    PlateCheck* tx = chip("TX", binding.tx, Plate::warn(), RowsUI::txTip, "aliastx");
    QObject::connect(rx, &QAbstractButton::clicked, rx, [this, rx] { midiAliasRXChanged(rx); });
    QObject::connect(tx, &QAbstractButton::clicked, tx, [this, tx] { midiAliasTXChanged(tx); });

    QComboBox* pc = midiAliasPopup(RowsUI::pcPopup(alias.pcBase1), tag);
    pc->setObjectName("aliaspc");
    QObject::connect(pc, &QComboBox::activated, pc, [this, pc](int) { midiAliasPCChanged(pc); });

    auto* channel = midiAliasField("aliaschan", RowsUI::numberText(alias.defaultChannel), RowsUI::channelPlaceholder,
                                   RowsUI::channelTip, 56, tag);
    wireAliasField(channel);

    QWidget* line =
        midiAliasLine({name, PlateLabels::caption("in"), in, PlateLabels::caption("out"), out, rx, tx, pc, channel});
    QWidget* mscLine = mscAddressRow(alias, tag);
    const auto follow = [&](QWidget* leader, const char* field, const char* beside) {
        auto* f = mscLine->findChild<QWidget*>(field);
        auto* b = mscLine->findChild<QWidget*>(beside);
        if (f && b) new MIDIAliasWidthFollower(leader, b, f->width() + 8);
    };
    follow(in, "aliasmscrx", "aliasmscformats");
    follow(out, "aliasmsctx", "aliasmsctxformat");
    // Above the buttons, the MSC line under its row.
    for (QWidget* made : {line, mscLine}) {
        PlateWidths::tameSpacers(made);
        lines->insertWidget(lines->count() - 1, made);
    }
    ++aliasRowsMade;
}

QWidget* SettingsPage::mscAddressRow(const MIDIAlias& alias, int index) {
    const double s = Plate::scale();
    auto* msc = PlateLabels::caption(midiAliasText(RowsUI::mscCaption));
    msc->setFixedWidth(midiAliasPoints(150));

    auto* rxIDs = midiAliasField("aliasmscrx", MSCAddress::idsText(alias.mscRxDeviceIDs), RowsUI::mscRxPlaceholder,
                                 RowsUI::mscRxTip, 70, index);
    wireAliasField(rxIDs);

    auto* formats = new QToolButton;
    formats->setObjectName("aliasmscformats");
    formats->setProperty("tag", index);
    formats->setFont(Plate::mono(10));
    formats->setToolTip(midiAliasText(RowsUI::mscFormatsTip));
    formats->setToolButtonStyle(Qt::ToolButtonTextOnly);
    formats->setPopupMode(QToolButton::InstantPopup);
    formats->setMenu(new QMenu(formats));
    formats->setFixedWidth(static_cast<int>(std::lround(210 * s - 8 - 70 * s)));
    fillMSCRxFormats(formats, alias.mscRxFormats);
    QPointer<QToolButton> guarded(formats);
    QObject::connect(formats->menu(), &QMenu::triggered, formats, [this, guarded](QAction* picked) {
        if (guarded) midiAliasMSCRxFormatPicked(guarded, picked);
    });

    auto* txID = midiAliasField("aliasmsctx", RowsUI::numberText(alias.mscTxDeviceID), RowsUI::mscTxPlaceholder,
                                RowsUI::mscTxTip, 56, index);
    wireAliasField(txID);

    auto* txFormat = new QComboBox;
    txFormat->setObjectName("aliasmsctxformat");
    txFormat->setProperty("tag", index);
    txFormat->setFont(Plate::mono(10));
    txFormat->setToolTip(midiAliasText(RowsUI::mscTxFormatTip));
    for (const auto& item : RowsUI::txFormatItems()) txFormat->addItem(midiAliasText(item.title), item.value);
    txFormat->setCurrentIndex(RowsUI::txFormatSelected(alias.mscTxFormat));
    txFormat->view()->setMinimumWidth(txFormat->view()->sizeHintForColumn(0) + 16);
    txFormat->setFixedWidth(static_cast<int>(std::lround(210 * s - 8 - 56 * s)));
    QObject::connect(txFormat, &QComboBox::activated, txFormat,
                     [this, txFormat](int) { midiAliasMSCTxFormatPicked(txFormat); });

    return midiAliasLine(
        {msc, PlateLabels::caption("in"), rxIDs, formats, PlateLabels::caption("out"), txID, txFormat});
}

void SettingsPage::fillMSCRxFormats(QToolButton* pulldown, const std::optional<MSCAddress::IDList>& formats) {
    if (!pulldown || !pulldown->menu()) return;
    QMenu* menu = pulldown->menu();
    // The action being triggered may be among the old ones: they go once
    // its signal has been delivered.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    pulldown->setText(midiAliasText(RowsUI::formatsTitle(formats)));
    for (const auto& item : RowsUI::formatsItems(formats)) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(midiAliasText(item.title));
        action->setCheckable(true);
        action->setChecked(item.ticked);
        action->setData(item.value);
    }
}

std::optional<MSCAddress::IDList> SettingsPage::toggledFormats(const std::optional<MSCAddress::IDList>& current,
                                                               int code) {
    return RowsUI::toggledFormats(current, code);
}
