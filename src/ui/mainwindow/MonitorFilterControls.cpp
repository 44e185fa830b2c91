// The Monitor's filter controls: the protocol chips, the presets, the find
// field and the refilter they all end in. Filtering never drops a row: it
// chooses the shown rows out of every kept one.
#include "ui/mainwindow/MonitorRows.h"

#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"

#include <QString>

namespace {
const std::set<std::string> kRxTx = {"MSC", "MIDI", "OSC", "DMX", "SEND", "FAULT"};
}  // namespace

void MonitorRows::protoChipTapped(PlateButton* chip) {
    if (!chip) return;
    chip->setToggledOn(!chip->toggledOn());
    applyFilter();
}

void MonitorRows::allProtosTapped() {
    for (const auto& c : protoChips)
        if (c) c->setToggledOn(true);
    if (mappedChip) mappedChip->setToggledOn(false);
    applyFilter();
}

void MonitorRows::rxTxTapped() {
    for (const auto& c : protoChips)
        if (c) c->setToggledOn(kRxTx.count(c->text().toStdString()) > 0);
    applyFilter();
}

void MonitorRows::mappedTapped() {
    if (mappedChip) mappedChip->setToggledOn(!mappedChip->toggledOn());
    applyFilter();
}

void MonitorRows::clearFilter() {
    if (filterField) filterField->clear();
    filterText.clear();
    for (const auto& c : protoChips)
        if (c) c->setToggledOn(true);
    applyFilter();
}

void MonitorRows::findEdited(const QString& text) {
    filterText = text.toStdString();
    applyFilter();
}

void MonitorRows::applyFilter() {
    mappedOnly = mappedChip && mappedChip->toggledOn();
    activeProtos.clear();
    for (const auto& c : protoChips)
        if (c && c->toggledOn()) activeProtos.insert(c->text().toStdString());
    refillVisibleRows();
    reloadMonitor(true);
    if (shouldAutoScroll()) scrollToNewestEdge();
    refreshHeader();
}
