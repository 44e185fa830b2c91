// The HELO password dialog under the HELO table and the save or forget it
// asks for. The dialog runs modally; while it does, Qt still turns timers
// and inbound handlers, so the window counts it as a sheet and holds back a
// rebuild until it has closed. The password goes from the field to the
// store and nowhere else: no row, log line, tool tip or show file holds it.
#include "ui/settings/DeviceTables.h"

#include "devices/show/HeloClient.h"
#include "devices/show/HeloPasswords.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/HeloPasswordUI.h"
#include "ui/settings/SettingsTable.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <memory>

namespace {

// The dialog's answers besides Cancel (0, also Escape and closing it).
constexpr int heloAnswerSave = 1;
constexpr int heloAnswerForget = 2;

void heloWriteRow(DeviceTables& part, const HeloPasswordUI::Row& row) {
    part.addRow(row.source, row.proto, row.message);
}

}  // namespace

void DeviceTables::heloPasswordTapped() {
    // A name being typed in the table is committed first: the dialog works
    // on the name the show has.
    settingsEndEditing();
    const int row = heloTable ? heloTable->selectedRow() : -1;
    const auto& helos = doc.settings.helos;
    if (!helos || row < 0 || row >= static_cast<int>(helos->size())) {
        heloWriteRow(*this, HeloPasswordUI::noSelectionRow());
        return;
    }
    const std::string alias = (*helos)[static_cast<std::size_t>(row)].name;
    HeloPasswordUI::Place place;
    bool has = false;
    {
        const auto store = HeloPasswords::store();
        const auto saved = store->password(alias);
        has = saved && !saved->empty();
        place = {store->keptWhere(), store->lasts()};
    }
    const auto words = HeloPasswordUI::dialog(alias, has, place);
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };

    // On the heap and watched: if the window goes away under it, its parent
    // takes it, and nothing here touches it after.
    QPointer<QDialog> dialog = new QDialog(heloTable->window());
    dialog->setObjectName("heloPasswordDialog");
    dialog->setWindowTitle(text(words.title));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(10);
    auto* message = PlateLabels::body(text(words.message), 12, Plate::ink());
    message->setObjectName("heloPasswordMessage");
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    column->addWidget(message);
    auto* info = PlateLabels::body(text(words.informative), 10.5);
    info->setObjectName("heloPasswordInformative");
    info->setWordWrap(true);
    column->addWidget(info);
    auto* field = new QLineEdit;
    field->setObjectName("heloPasswordField");
    PlateLabels::styleField(field);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(text(words.placeholder));
    field->setFixedSize(static_cast<int>(std::lround(260 * Plate::scale())),
                        static_cast<int>(std::lround(24 * Plate::scale())));
    column->addWidget(field);
    info->setFixedWidth(static_cast<int>(std::lround(360 * Plate::scale())));

    // Made in the dialog's order (its children keep it); laid out as an
    // alert lays them: the first at the right edge, the one that forgets
    // apart at the left.
    auto* buttons = new QHBoxLayout;
    std::vector<PlateButton*> made;
    for (std::size_t i = 0; i < words.buttons.size(); ++i) {
        auto* b = new PlateButton(text(words.buttons[i]),
                                  i == 0 ? PlateButton::Kind::prominent : PlateButton::Kind::normal, dialog);
        made.push_back(b);
    }
    made[0]->setObjectName("heloPasswordSave");
    made[1]->setObjectName("heloPasswordCancel");
    if (made.size() > 2) {
        made[2]->setObjectName("heloPasswordForget");
        buttons->addWidget(made[2]);
    }
    buttons->addStretch(1);
    buttons->addWidget(made[1]);
    buttons->addWidget(made[0]);
    column->addLayout(buttons);
    QDialog* d = dialog;
    QObject::connect(made[0], &QPushButton::clicked, d, [d] { d->done(heloAnswerSave); });
    QObject::connect(made[1], &QPushButton::clicked, d, [d] { d->done(0); });
    if (made.size() > 2) QObject::connect(made[2], &QPushButton::clicked, d, [d] { d->done(heloAnswerForget); });
    made[0]->setDefault(true);
    field->setFocus();

    const std::weak_ptr<void> alive = lifetime();
    heloPasswordDialog = dialog;
    const int answer = dialog->exec();
    // Exactly as typed: a blank at either end is part of the password.
    std::string typed;
    if (dialog) {
        typed = field->text().toStdString();
        delete dialog;
    }
    if (alive.expired()) return;
    heloPasswordDialog = nullptr;

    // The list may have changed under the dialog (a rename, a removal, a
    // new show): only the HELO it was opened for is touched.
    const auto& now = doc.settings.helos;
    const bool same = now && row < static_cast<int>(now->size()) && (*now)[static_cast<std::size_t>(row)].name == alias;
    if (same && answer == heloAnswerSave && !typed.empty()) setHELOPassword(alias, typed);
    else if (same && answer == heloAnswerForget) setHELOPassword(alias, std::nullopt);
    heloPasswordDialogEnded();
}

void DeviceTables::setHELOPassword(const std::string& alias, const std::optional<std::string>& password) {
    const std::optional<std::string> given = password && !password->empty() ? password : std::nullopt;
    std::optional<std::string> failure;
    HeloPasswordUI::Place place;
    {
        const auto store = HeloPasswords::store();
        failure = store->set(given, alias);
        place = {store->keptWhere(), store->lasts()};
    }
    heloWriteRow(*this, HeloPasswordUI::outcomeRow(alias, given.has_value(), failure, place));
    // The running client drops its session and any refused password: a new
    // password is tried at once, a forgotten one ends the session. A store
    // that failed changed nothing the client could use.
    if (failure) return;
    if (const auto it = helos.find(alias); it != helos.end() && it->second) it->second->passwordChanged();
}
