// Stands in for the fire flash and Test Mode until they are built: no row
// flashes, and the test buttons fire nothing. The flash and Test Mode
// define these in their own files and this one goes.
#include "ui/mainwindow/CueRows.h"

double CueRows::cueRowFlash(std::size_t) const { return 0; }

void CueRows::testRow(int) {}

void CueRows::testRowExit(int) {}
