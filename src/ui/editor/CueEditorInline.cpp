// Creating a missing alias or device from the open sheet: a small modal
// dialog per kind whose "Create" is checked while the dialog is still up (a
// refused name is said there, with what was typed kept), then the
// definition added to the show, saved, applied and logged.
#include "ui/editor/CueEditor.h"

#include "ui/editor/InlineAlias.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateLabels.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

const char* const fieldNames[] = {"inlineName", "inlineHost", "inlineThird"};

}  // namespace

std::optional<std::string> CueEditor::createAliasInline(const std::string& kind) {
    const InlineAlias::Dialog form = InlineAlias::dialogFor(kind);
    const QPointer<QDialog> sheet = editorSheet;
    std::weak_ptr<void> alive = lifetime();

    // On the heap: whatever takes the sheet away while it runs takes the
    // dialog with it, and exec() then returns.
    auto* heapDialog = new QDialog(sheet ? static_cast<QWidget*>(sheet.data()) : (cuesView ? cuesView->window() : nullptr));
    const QPointer<QDialog> guard(heapDialog);
    QDialog& dialog = *heapDialog;
    dialog.setObjectName("inlineAliasDialog");
    dialog.setWindowTitle("Parlane");
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(10);
    auto* message = PlateLabels::body(QString::fromStdString(form.message), 12.5, Plate::ink());
    message->setObjectName("inlineMessage");
    QFont bold = message->font();
    bold.setWeight(QFont::DemiBold);
    message->setFont(bold);
    column->addWidget(message);
    if (!form.informative.empty()) {
        auto* info = PlateLabels::body(QString::fromStdString(form.informative), 10.5);
        info->setObjectName("inlineInformative");
        info->setWordWrap(true);
        info->setFixedWidth(360);
        column->addWidget(info);
    }
    auto* fieldStack = new QVBoxLayout;
    fieldStack->setSpacing(6);
    std::vector<QLineEdit*> fields;
    for (std::size_t i = 0; i < form.fields.size() && i < 3; ++i) {
        auto* field = new QLineEdit(QString::fromStdString(form.fields[i].initial));
        field->setObjectName(fieldNames[i]);
        field->setPlaceholderText(QString::fromStdString(form.fields[i].placeholder));
        PlateLabels::styleField(field);
        fieldStack->addWidget(field, 0, Qt::AlignLeft);
        fields.push_back(field);
    }
    // 260 wide, or as wide as the longest placeholder needs: a hint cut
    // short tells the operator nothing. One width, so the fields line up.
    int fieldWidth = 260;
    for (auto* f : fields)
        fieldWidth = std::max(fieldWidth, f->fontMetrics().horizontalAdvance(f->placeholderText()) + 40);
    for (auto* f : fields) f->setFixedWidth(fieldWidth);
    column->addLayout(fieldStack);
    auto* refusal = PlateLabels::body("", 10.5, Plate::alarm());
    refusal->setObjectName("inlineRefusal");
    refusal->setWordWrap(true);
    refusal->setFixedWidth(360);
    refusal->hide();
    column->addWidget(refusal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new PlateButton(QString::fromStdString(form.cancel));
    cancel->setObjectName("inlineCancel");
    cancel->setAutoDefault(false);
    auto* create = new PlateButton(QString::fromStdString(form.create), PlateButton::Kind::prominent);
    create->setObjectName("inlineCreate");
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    column->addLayout(buttons);

    const auto texts = [&fields] {
        std::vector<std::string> out;
        for (auto* f : fields) out.push_back(f->text().toStdString());
        return out;
    };
    // "Create" is tried on a copy of the settings: a refusal keeps the
    // dialog open with its reason and every text as typed.
    QObject::connect(create, &QAbstractButton::clicked, &dialog, [&] {
        if (alive.expired()) return dialog.reject();
        Settings trial = doc.settings;
        const auto tried = InlineAlias::makeAlias(form.kind, texts(), knownAliasNames(), trial);
        if (const auto* no = std::get_if<InlineAlias::Refusal>(&tried)) {
            refusal->setText(QString::fromStdString(no->message));
            refusal->show();
            return;
        }
        dialog.accept();
    });
    QObject::connect(cancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
    if (!fields.empty()) fields.front()->setFocus();

    editorInlineDialog = &dialog;
    const int answer = dialog.exec();
    if (alive.expired()) return std::nullopt;
    editorInlineDialog = nullptr;
    const std::vector<std::string> typed = guard ? texts() : std::vector<std::string>{};
    delete guard.data();
    // A sheet closed while the dialog ran was kept until now (see the
    // teardown): it goes, and what waited for it runs, from here on.
    finishClosedSheet();
    // Qt turns timers while the dialog runs: a sheet that closed meanwhile
    // has no pop-up to take the name, and nothing is created for it.
    if (answer != QDialog::Accepted || !sheet || sheet != editorSheet) return std::nullopt;

    const auto made = InlineAlias::makeAlias(form.kind, typed, knownAliasNames(), doc.settings);
    const auto* name = std::get_if<std::string>(&made);
    if (!name) return std::nullopt;
    const std::string created = *name;
    persist();
    applySettings();
    refreshSettingsUI();
    addRow("—", "system", InlineAlias::monitorText(created, form.kind));
    return created;
}
