/*
 * Runs the stored closure on a menu's aboutToShow; the connection ends when the menu or the
 * builder is destroyed.
 */
#include "ui/plate/MenuBuilder.h"

#include <QMenu>

MenuBuilder::MenuBuilder(std::function<void(QMenu*)> build, QObject* parent)
    : QObject(parent), build_(std::move(build)) {}

void MenuBuilder::attach(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
}

void MenuBuilder::menuNeedsUpdate(QMenu* menu) {
    if (build_) build_(menu);
}
