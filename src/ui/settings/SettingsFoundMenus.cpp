// The found-on-the-network pop-up of the alias pages: what the network
// showed of the page's category, each entry a way to add it to the show.
// Nothing is added without a pick. The items are FoundDevices'.
#include "ui/settings/SettingsPage.h"

#include "orchestration/FoundDevices.h"
#include "ui/plate/MenuBuilder.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/SettingsLayout.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// A title shown as written: a "&" in a device's name is no shortcut mark.
QString foundMenuTitle(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

void fillFoundMenu(QMenu* menu, const std::vector<FoundDevices::MenuItem>& items,
                   const std::function<void(QAction*)>& picked) {
    for (const auto& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        if (!item.submenu.empty()) {
            QMenu* sub = menu->addMenu(foundMenuTitle(item.title));
            sub->setFont(menu->font());
            fillFoundMenu(sub, item.submenu, picked);
            continue;
        }
        QAction* action = menu->addAction(foundMenuTitle(item.title));
        action->setEnabled(item.enabled);
        if (item.key) {
            action->setData(QString::fromStdString(*item.key));
            QObject::connect(action, &QAction::triggered, action, [picked, action] { picked(action); });
        }
    }
}

}  // namespace

QWidget* SettingsPage::foundPopup() {
    auto* popup = new QToolButton;
    popup->setObjectName("foundCategoryPopup");
    popup->setFont(Plate::mono(10));
    popup->setPopupMode(QToolButton::InstantPopup);
    popup->setToolButtonStyle(Qt::ToolButtonTextOnly);
    popup->setMenu(new QMenu(popup));
    // A menu is a window of its own: it reads in the button's face and size.
    popup->menu()->setFont(popup->font());
    popup->setToolTip(SettingsLayout::plainTip(std::string(FoundDevices::popupTip)));
    PlateWidths::giveWidth(popup, 240 * Plate::scale(), 150);
    auto builder = std::make_shared<MenuBuilder>([this, alive = lifetime()](QMenu* menu) {
        if (!alive.expired()) buildFoundMenu(menu, shownAliasCategory());
    });
    builder->attach(popup->menu());
    foundMenuBuilders["shown"] = builder;
    foundCategoryPopup = popup;
    buildFoundMenu(popup->menu(), shownAliasCategory());
    return popup;
}

void SettingsPage::refreshFoundPopups() {
    if (foundCategoryPopup && foundCategoryPopup->menu())
        buildFoundMenu(foundCategoryPopup->menu(), shownAliasCategory());
}

std::vector<FoundDevice> SettingsPage::foundDevices(std::string_view category) const {
    return FoundDevices::foundDevices(discovered, bonjourFound, arpFound, category);
}

void SettingsPage::buildFoundMenu(QMenu* menu, const std::string& category) {
    if (!menu) return;
    // An action whose pick is being delivered may be among the old ones:
    // they go once the loop turns.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    auto items = FoundDevices::menuItems(
        foundDevices(category), [this](const std::string& host) { return FoundDevices::aliasAt(doc.settings, host); });
    // The first item is the pull-down's own title.
    if (auto* button = qobject_cast<QToolButton*>(menu->parentWidget()); button && !items.empty()) {
        button->setText(foundMenuTitle(items.front().title));
        // Its title whole: the page's intro beside it gives way first.
        button->setMinimumWidth(std::min(button->sizeHint().width(), button->maximumWidth()));
    }
    items.erase(items.begin());
    fillFoundMenu(menu, items, [this, alive = lifetime()](QAction* action) {
        if (!alive.expired()) addFoundFromMenu(action);
    });
}

void SettingsPage::addFoundFromMenu(QAction* item) {
    if (!item) return;
    const QVariant data = item->data();
    if (data.typeId() != QMetaType::QString) return;
    // The add rebuilds the menu whose item is being picked: it runs a loop
    // turn later, with the device as listed then.
    QTimer::singleShot(0, [this, alive = lifetime(), key = data.toString().toStdString()] {
        if (alive.expired()) return;
        const auto p = FoundDevices::pick(key, [this](std::string_view category) { return foundDevices(category); });
        if (!p) return;
        addFound(p->product.becomes, p->device.host, p->device.name, p->device.mac, p->product.port);
    });
}
