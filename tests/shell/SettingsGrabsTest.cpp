// Every sub-tab of the Settings tab in both plates at the two large text
// scales, through the real start-up and window, saved under the build folder
// as grabs/settings/settings-<page>-<plate>-<scale>.png. Each picture is
// checked for what an operator reads from it: the page's own button is the
// filled one, the page's controls end inside the window, no text is cut
// short, the notes stay within two lines and the footnote stands below the
// page. The checks look at whatever each page holds.
#include "shell/WindowTestSupport.h"

#include "ui/plate/Contrast.h"
#include "ui/plate/ElidingLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>

using shelltest::Window;

namespace {

struct SettingsGrabs : Window {
    SettingsGrabs() {
        app->applicationDidFinishLaunching();  // an empty show, no file: it opens on Settings
    }

    QWidget* viewport() const {
        auto* scroll = app->settingsView->findChild<QScrollArea*>("settingsScroll");
        return scroll ? scroll->viewport() : nullptr;
    }
    QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(app->window, QPoint()), w->size()); }

    // The share of a button's face drawn in the ink: the filled look is ink
    // all over, an outlined one only where its title is.
    static double settingsGrabInkShare(const QImage& image, const QRect& area) {
        const QRect r = area.adjusted(3, 3, -3, -3).intersected(image.rect());
        if (r.isEmpty()) return 0;
        const QColor ink = Plate::ink();
        long inked = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                        std::abs(c.blue() - ink.blue()) <
                    60)
                    ++inked;
            }
        return double(inked) / double(r.width() * r.height());
    }

    // Some pixel in the area stands out from the area's corner.
    static bool settingsGrabInked(const QImage& image, const QRect& area) {
        const QRect r = area.intersected(image.rect());
        if (r.isEmpty()) return false;
        const QColor ground = image.pixelColor(r.topLeft());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (Contrast::ratio(image.pixelColor(x, y), ground) > 1.5) return true;
        return false;
    }

    // The lines a wrapping label takes at its width.
    static int settingsGrabLines(const QLabel* label) {
        const int line = label->fontMetrics().lineSpacing();
        const QRect text = label->contentsRect();
        return (text.height() + line / 2) / line;
    }

    // What the operator can see of the page: the controls shown in it.
    static std::vector<QWidget*> shownControls(QWidget* group, QWidget* window) {
        std::vector<QWidget*> out;
        for (auto* w : group->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window)) continue;
            if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QComboBox*>(w))
                out.push_back(w);
        }
        return out;
    }
    static std::string settingsGrabName(const QWidget* w) {
        if (auto* l = qobject_cast<const QLabel*>(w)) return "label “" + l->text().toStdString() + "”";
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) return "button “" + b->text().toStdString() + "”";
        if (auto* f = qobject_cast<const QLineEdit*>(w))
            return "field " + f->objectName().toStdString() + " “" + f->placeholderText().toStdString() + "”";
        if (auto* c = qobject_cast<const QComboBox*>(w)) return "pop-up “" + c->currentText().toStdString() + "”";
        return w->metaObject()->className();
    }
};

TEST_F(SettingsGrabs, EveryPageInBothPlatesAtBothLargeScales) {
    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
    std::filesystem::create_directories(dir);
    struct SettingsGrabLook {
        Plate::Mode mode;
        const char* plate;
        double scale;
        const char* scaleName;
    };
    const SettingsGrabLook looks[] = {{Plate::Mode::night, "night", 1.25, "1.25"},
                                      {Plate::Mode::night, "night", 1.5, "1.5"},
                                      {Plate::Mode::day, "day", 1.25, "1.25"},
                                      {Plate::Mode::day, "day", 1.5, "1.5"}};
    int pictures = 0;
    for (const SettingsGrabLook& l : looks) {
        look(l.mode, l.scale);
        app->rebuildUI();
        app->finishRebuildNow();
        app->window->resize(std::max(1040, app->window->width()), std::max(660, app->window->height()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        ASSERT_EQ(app->settingsSubTabNames.size(), app->settingsSubTabs.size());
        for (std::size_t index = 0; index < app->settingsSubTabNames.size(); ++index) {
            const std::string& sub = app->settingsSubTabNames[index];
            const std::string where = sub + " " + l.plate + " " + l.scaleName;
            QTest::mouseClick(app->settingsSubTabs[index], Qt::LeftButton);
            QApplication::processEvents();
            const QPixmap grab = app->window->grab();
            const QImage image = grab.toImage();
            const auto path = dir / ("settings-" + sub + "-" + l.plate + "-" + l.scaleName + ".png");
            ASSERT_TRUE(grab.save(QString::fromStdString(path.string()))) << path;
            ++pictures;
            EXPECT_GE(grab.width(), 1040) << where;
            EXPECT_GE(grab.height(), 660) << where;

            // The page's own button is the filled one; the others are outlined.
            for (std::size_t i = 0; i < app->settingsSubTabs.size(); ++i) {
                const double share = settingsGrabInkShare(image, inWindow(app->settingsSubTabs[i]));
                if (i == index) EXPECT_GT(share, 0.5) << where << ": its button is not filled";
                else
                    EXPECT_LT(share, 0.3) << where << ": the button of " << app->settingsSubTabNames[i] << " is filled";
            }

            // Every control of the page ends inside the page's visible width.
            QWidget* page = app->settingsGroupViews[index];
            QWidget* view = viewport();
            ASSERT_TRUE(view);
            const auto controls = shownControls(page, app->window);
            EXPECT_FALSE(controls.empty()) << where;
            for (QWidget* w : controls) {
                const QRect r(w->mapTo(view, QPoint()), w->size());
                EXPECT_LE(r.right(), view->width() - 1)
                    << where << ": " << settingsGrabName(w) << " runs off the right";
            }

            // A one-line text shows whole: its label is as wide as the text
            // (a label that yields to the window, or cuts its end, gives way by design).
            for (QWidget* w : controls) {
                auto* label = qobject_cast<QLabel*>(w);
                if (!label || label->wordWrap() || label->text().isEmpty() ||
                    label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored ||
                    qobject_cast<ElidingLabel*>(label))
                    continue;
                const int wants = label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin();
                EXPECT_GE(label->contentsRect().width(), wants - 1)
                    << where << ": " << settingsGrabName(label) << " is cut";
            }

            // The notes read in at most two lines.
            auto* footnote = app->settingsView->findChild<QLabel*>("settingsFootnote");
            ASSERT_TRUE(footnote);
            EXPECT_LE(settingsGrabLines(footnote), 2) << where << ": the footnote";
            for (auto* note : page->findChildren<QLabel*>(QRegularExpression("^(remoteNote|listenMIDINote)$")))
                if (note->isVisibleTo(app->window))
                    EXPECT_LE(settingsGrabLines(note), 2) << where << ": " << note->objectName().toStdString();

            // The footnote stands below the page, drawn where it is in view
            // (a page taller than the window scrolls down to it).
            EXPECT_TRUE(footnote->isVisibleTo(app->window)) << where;
            EXPECT_GE(footnote->mapTo(app->window, QPoint()).y(), inWindow(page).bottom()) << where;
            const QRect shown = inWindow(footnote).intersected(inWindow(view));
            if (shown.height() >= footnote->height())
                EXPECT_TRUE(settingsGrabInked(image, shown)) << where << ": the footnote is not drawn";
            else
                EXPECT_GT(app->settingsView->findChild<QScrollArea*>("settingsScroll")->verticalScrollBar()->maximum(),
                          0)
                    << where << ": the footnote is out of view and the page does not scroll";
        }
    }
    EXPECT_EQ(pictures, 20);
}

}  // namespace
