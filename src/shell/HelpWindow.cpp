#include "shell/HelpWindow.h"

#include "shell/HelpContent.h"
#include "ui/plate/CloseKeys.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/WindowPlacement.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(std::function<void(const QUrl&)> openLink)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      text_(new QTextBrowser(this)),
      openLink_(std::move(openLink)) {
    setObjectName("helpWindow");
    setWindowTitle(QStringLiteral("Parlane Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);  // closing only hides it

    text_->setObjectName("helpText");
    PlateLabels::styleTextView(text_);
    // Selectable and its links reachable, never followed inside the window:
    // a web page has no place in it, and a file link must not load here.
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (openLink_) openLink_(url);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    fill();
    CloseKeys::install(this);
    WindowPlacement::open(this, QSize(width, height));
}

void HelpWindow::fill() {
    text_->clear();
    QTextDocument* doc = text_->document();
    doc->setDefaultFont(text_->font());
    // The inset: the root frame's margins, the text's own distance from the
    // view's edges on every side.
    doc->setDocumentMargin(0);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setLeftMargin(insetX);
    root.setRightMargin(insetX);
    root.setTopMargin(insetY);
    root.setBottomMargin(insetY);
    doc->rootFrame()->setFrameFormat(root);

    QTextCursor at(doc);
    bool empty = true;
    const auto charFormat = [](const QFont& font, const QColor& colour) {
        QTextCharFormat f;
        f.setFont(font);
        f.setForeground(colour);
        return f;
    };
    // A heading: an empty line before all but the first; the title in
    // capitals.
    const auto h = [&](const std::string& title) {
        const auto caps = Plate::capsAttributes(12, Plate::ink(), 1.6);
        const QTextCharFormat f = charFormat(caps.font, caps.color);
        if (!empty) at.insertText(QStringLiteral("\n"), f);
        at.insertText(QString::fromStdString(HelpContent::shownTitle(title)) + QStringLiteral("\n"), f);
        empty = false;
    };
    // A paragraph; an empty one is an empty line.
    const auto b = [&](const std::string& paragraph) {
        at.insertText(QString::fromStdString(paragraph) + QStringLiteral("\n"),
                      charFormat(Plate::mono(11), Plate::inkContext()));
        empty = false;
    };
    // A reference: its title as a link, and a line feed that carries only
    // the font, so the link ends with its title.
    const auto link = [&](const std::string& title, const std::string& address) {
        QTextCharFormat f = charFormat(Plate::mono(11), Plate::selection());
        f.setAnchor(true);
        f.setAnchorHref(QString::fromStdString(address));
        f.setFontUnderline(true);
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        at.insertText(QString::fromStdString(title), f);
        QTextCharFormat end;
        end.setFont(Plate::mono(11));
        at.insertText(QStringLiteral("\n"), end);
        empty = false;
    };
    for (const auto& item : HelpContent::items()) {
        switch (item.kind) {
            case HelpContent::Kind::heading:
                h(item.text);
                break;
            case HelpContent::Kind::body:
                b(item.text);
                break;
            case HelpContent::Kind::reference:
                link(item.text, item.address);
                break;
        }
    }
    text_->moveCursor(QTextCursor::Start);
}

void HelpWindow::bringForward() {
    show();
    raise();
    activateWindow();
}
