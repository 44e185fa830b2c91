// The banner under the header: the single most urgent problem of the
// running show, also handed to the health beacon as its fault.
#include "shell/WindowFrame.h"

#include "shell/BannerChoice.h"
#include "shell/BannerView.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"

#include <QVariant>

namespace {

// Faint leaves the switch by break and shares the final return, so a value outside the three tones
// also comes out as faint ink.
QColor toneColor(BannerChoice::Tone tone) {
    switch (tone) {
        case BannerChoice::Tone::alarm:
            return Plate::alarm();
        case BannerChoice::Tone::warn:
            return Plate::warn();
        case BannerChoice::Tone::faint:
            break;
    }
    return Plate::inkFaint();
}

}  // namespace

// Gathers the facts, lets BannerChoice::choose pick one banner, then shows it in whichever views
// exist. The view pointers may be null, but the text, fault and warn flag are stored either way.
void WindowFrame::refreshBanner() {
    BannerChoice::Inputs in;
    showBannerInputs(in);
    // Set after showBannerInputs, so the window's own values stand whatever that call wrote.
    in.silentSlots = dmxSilentSlots;
    in.settling = settling();
    in.missingIfaces = lastMissingIfaces;
    in.hostless = lastHostless;
    in.silenced = lastSilenced;
    const BannerChoice::Banner banner = BannerChoice::choose(in);

    bannerText = banner.text;
    const QColor color = toneColor(banner.tone);
    if (ifaceBannerLabel) {
        ifaceBannerLabel->setText(QString::fromStdString(banner.label()));
        // Compared first, so a refresh that keeps the tone sets no new palette and causes no
        // needless restyling.
        if (ifaceBannerLabel->palette().color(QPalette::WindowText) != color) {
            QPalette p = ifaceBannerLabel->palette();
            p.setColor(QPalette::WindowText, color);
            ifaceBannerLabel->setPalette(p);
        }
    }
    if (auto* view = qobject_cast<BannerView*>(ifaceBanner.data())) {
        // A faint banner gets the ordinary frame line, while its text keeps the faint ink.
        view->setBorderColor(banner.tone == BannerChoice::Tone::faint ? Plate::frameLine() : color);
        view->setToolTip(QString::fromStdString(banner.tooltip()));
    }
    if (bannerFixBtn) {
        bannerFixBtn->setVisible(banner.fix != BannerChoice::Fix::none);
        if (banner.fix != BannerChoice::Fix::none) {
            bannerFixBtn->setLabel(QString::fromStdString(BannerChoice::fixTitle(banner.fix)));
            bannerFixBtn->setToolTip(QString::fromStdString(BannerChoice::fixTip(banner.fix)));
            // Wired again only when the fix changes, not at every refresh.
            const QVariant wired(static_cast<int>(banner.fix));
            // The mark lives on the button itself: a button from a new window build has no such
            // property, differs from every fix and so is wired at its first refresh.
            if (bannerFixBtn->property("wiredFix") != wired) {
                // Drops the earlier action; otherwise, after a change from saveAs to
                // aliasSettings, one click would run both.
                QObject::disconnect(bannerFixBtn, &QAbstractButton::clicked, nullptr, nullptr);
                QObject::connect(bannerFixBtn, &QAbstractButton::clicked, bannerFixBtn,
                                 [this, alive = lifetime(), fix = banner.fix] {
                                     // Checked before any member is touched, as the button may
                                     // outlive the frame.
                                     if (alive.expired()) return;
                                     if (fix == BannerChoice::Fix::saveAs)
                                         saveDocAs();
                                     else if (fix == BannerChoice::Fix::aliasSettings)
                                         showSettings("aliases");
                                     else
                                         gotoNetworkSettings();
                                 });
                bannerFixBtn->setProperty("wiredFix", wired);
            }
        }
    }

    beacon.setFault(banner.fault);
    // Stored before refreshStatusDot runs, so bannerFault and bannerWarn already match this
    // banner.
    bannerFault = banner.fault;
    bannerWarn = banner.warn();
    refreshStatusDot();  // the tray item follows the fault
}
