/*
 * Builds one window's widgets and keeps them fed through the closures its opener sets. Showing the
 * window fills the picker and starts the tick; each tick asks for the universes arriving, then for
 * the frame of `current`, and passes its levels to the grid and a line of text to the status
 * label. `listed` holds the picker's rows by index, so the two are refilled together, except that
 * an empty list still gets one placeholder row. `current` is a copy of the chosen entry, and a
 * channel pick goes out with it.
 */
#include "ui/windows/UniverseWindowController.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/WindowPlacement.h"
#include "ui/windows/UniverseGridCells.h"
#include "ui/windows/UniverseGridView.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

UniverseWindowController::UniverseWindowController()
    : window(std::make_unique<UniverseWindow>("universeWindow", QStringLiteral("Universe"))) {
    auto* w = window.get();

    grid = new UniverseGridView(w);
    // Fractional sizes are rounded up, so the last row and column are not cut by a part of a
    // point.
    const QSizeF gridSize = UniverseGridCells::size(grid->scale);
    const int gridW = static_cast<int>(std::ceil(gridSize.width()));
    const int gridH = static_cast<int>(std::ceil(gridSize.height()));

    picker = new QComboBox(w);
    picker->setObjectName("universePicker");
    picker->setFont(Plate::mono(10.5));
    picker->setToolTip(
        QStringLiteral("which universe to watch \u2014 every universe this show has declared and is receiving"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    grid->setToolTip(
        QStringLiteral("the 512 channels of this universe, live. Right-click a channel to make a cue from it \u2014 "
                       "a left click does nothing, on purpose"));

    unitsPicker = new QComboBox(w);
    unitsPicker->setObjectName("unitsPicker");
    unitsPicker->setFont(Plate::mono(10.5));
    // Rows are added in raw order, so a row's index is the unit's raw value, which pickedUnits()
    // relies on. The dereference needs every raw value from 0 to 3 to name a unit.
    for (int i = 0; i < 4; ++i) unitsPicker->addItem(QString::fromStdString(levelUnitsTitle(*levelUnitsFromRaw(i))));
    unitsPicker->setCurrentIndex(static_cast<int>(LevelUnits::both));
    unitsPicker->setToolTip(
        QStringLiteral("how levels are shown: 0\u2013255, percent, hex, or percent with 0\u2013255"));

    sourceLabel = new QLabel(w);
    sourceLabel->setObjectName("universeStatus");
    // The status can quote a source's name, which plain text keeps from being read as markup.
    sourceLabel->setTextFormat(Qt::PlainText);
    sourceLabel->setWordWrap(false);
    sourceLabel->setFont(Plate::mono(10.5));
    // An ignored width hint lets the text change length without asking the layout for more room
    // than the window has.
    sourceLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette sp = sourceLabel->palette();
    sp.setColor(QPalette::WindowText, Plate::inkFaint());
    sourceLabel->setPalette(sp);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(PlateLabels::caption("watching"));
    top->addWidget(picker);
    top->addWidget(PlateLabels::caption("levels"));
    top->addWidget(unitsPicker);
    top->addStretch(1);

    auto* outer = new QVBoxLayout(w);
    outer->setContentsMargins(12, 10, 12, 0);
    outer->setSpacing(0);
    outer->addLayout(top);
    outer->addSpacing(10);
    // The grid scrolls inside when the screen is too small for it (a large
    // text scale); the pickers and the status line stay on the screen.
    auto* scroll = new QScrollArea(w);
    scroll->setObjectName("universeScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(grid);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    outer->addSpacing(8);
    outer->addWidget(sourceLabel);
    outer->addSpacing(8);
    // The 24 is the left and right margins of 12 each; the 96, scaled with the text, leaves height
    // for the pickers, the status line and the gaps.
    const QSize wanted(gridW + 24, gridH + static_cast<int>(std::ceil(96 * Plate::scale())));
    // Each dimension is bounded by itself: 900 by 700 wanted in a room of 1000 by 600 gives 900 by
    // 600, and the grid scrolls.
    w->setFixedSize(wanted.boundedTo(WindowPlacement::roomFor(w)));

    // The widgets go with the window, which the controller owns: their
    // closures may use it directly.
    grid->onPick = [this](int channel, std::uint8_t level) {
        if (current) onPickChannel(*current, channel, level);
    };
    // `activated` comes only from the user's choice, so the clearing and reselecting in
    // refillList() does not run these handlers.
    QObject::connect(picker, &QComboBox::activated, w, [this](int) { pickedUniverse(); });
    QObject::connect(unitsPicker, &QComboBox::activated, w, [this](int) { pickedUnits(); });
    w->onClosing = [this] { windowWillClose(); };
    // This reads the default clock, since a replacement can be set only after construction.
    rate.lastRateAt = monoNow();
}

UniverseWindowController::~UniverseWindowController() {
    if (timer) timer->stop();
    // Members are destroyed in reverse order, the window after the closures declared below it.
    // Clearing the handler keeps a late close from calling into an onClose that is already gone.
    if (window) window->onClosing = nullptr;
}

void UniverseWindowController::show() {
    refreshList();
    window->show();
    WindowPlacement::keepInside(window.get());  // its frame is known now
    window->raise();
    window->activateWindow();
    // shared_from_this() needs a shared_ptr to own the controller already, or it throws. The
    // integer division gives a 66 ms interval.
    window->restartTick(timer, 1000 / 15, shared_from_this(), &UniverseWindowController::tick);
}

void UniverseWindowController::refreshList() { refillList(universes()); }

void UniverseWindowController::refillList(std::vector<Entry> list) {
    listed = std::move(list);
    // Read before clear() wipes it. The choice is kept by title, not by row: with universe 2
    // chosen from 1 and 2, it stays chosen at row 0 once 1 is gone. If its title is gone too, the
    // first row is taken.
    const QString remembered = picker->currentIndex() >= 0 ? picker->currentText() : QString();
    picker->clear();
    if (listed.empty()) {
        picker->addItem(QString::fromUtf8(UniverseTexts::nothingArriving));
        current.reset();
    } else {
        for (const auto& e : listed) picker->addItem(QString::fromStdString(UniverseTexts::entryTitle(e)));
        if (!remembered.isEmpty())
            if (const int again = picker->findText(remembered, Qt::MatchExactly); again >= 0)
                picker->setCurrentIndex(again);
        // The list is not empty here, so the upper bound is at least 0, as std::clamp requires.
        const int at = std::clamp(picker->currentIndex(), 0, static_cast<int>(listed.size()) - 1);
        current = listed[static_cast<std::size_t>(at)];
    }
    window->setWindowTitle(QString::fromStdString(UniverseTexts::windowTitle(current)));
}

void UniverseWindowController::pickedUniverse() {
    const int i = picker->currentIndex();
    // With nothing arriving, the placeholder is row 0 of an empty `listed`, so choosing it ends
    // here and `current` stays empty.
    if (i < 0 || i >= static_cast<int>(listed.size())) return;
    current = listed[static_cast<std::size_t>(i)];
    window->setWindowTitle(QString::fromStdString(UniverseTexts::windowTitle(current)));
}

void UniverseWindowController::pickedUnits() {
    grid->units = levelUnitsFromRaw(unitsPicker->currentIndex()).value_or(LevelUnits::both);
    grid->update();
}

void UniverseWindowController::tick() {
    // The picker is rebuilt only when the universes arriving changed.
    if (auto list = universes(); list != listed) refillList(std::move(list));
    std::optional<DMXReceiver::Frame> frame;
    if (current) frame = frameFor(*current);
    if (!frame) {
        sourceLabel->setText(QString::fromUtf8(UniverseTexts::noFrames));
        return;
    }
    grid->levels = frame->levels;
    grid->changedAt = frame->changedAt;
    grid->update();
    const QString line = QString::fromStdString(UniverseTexts::status(*frame, monoNow(), rate));
    if (sourceLabel->text() != line) sourceLabel->setText(line);
}

void UniverseWindowController::windowWillClose() {
    LiveWindow::stopTick(timer);
    // Called last, after the tick has stopped, because the opener may give up its hold on this
    // controller here.
    onClose();
}
