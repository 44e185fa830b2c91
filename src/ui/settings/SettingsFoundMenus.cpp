// The found-on-the-network pop-up of the alias pages: what the network
// showed of the page's category, each entry a way to add it to the show.
#include "ui/settings/SettingsPage.h"

void SettingsPage::refreshFoundPopups() {
    // Nothing is listed in the pop-up yet.
}
