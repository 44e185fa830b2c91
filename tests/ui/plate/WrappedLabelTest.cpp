// A wrapped note no wider than its maximum, in a scrolling page much wider
// than that: the page gives it the height of every line it takes at its own
// width, and the field under it keeps its whole height, whether the page
// has room to spare or scrolls.
#include "PlateTestSupport.h"

#include "ui/plate/ClampedLabel.h"
#include "ui/plate/FlippedStackHost.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace wrapped_label_test {

using namespace platetest;

namespace {

const QString kNote = "RX = what may be heard per interface · TX = what Parlane may transmit there; a new interface "
                      "starts with everything off";

struct Kind {
    std::string name;
    std::function<QLabel*()> make;
};

}  // namespace

TEST(WrappedLabel, APageWiderThanTheNoteGivesItEveryLineAtItsOwnWidth) {
    const Kind kinds[] = {
        {"wrapped body", [] { return PlateLabels::wrapped(kNote, 300, 10); }},
        {"clamped to four lines",
         [] {
             auto* l = new ClampedLabel(4);
             l->setFont(Plate::mono(10));
             l->setText(kNote);
             l->setMaximumWidth(300);
             return l;
         }},
    };
    for (const Kind& kind : kinds) {
        for (const int viewHeight : {600, 40}) {
            SCOPED_TRACE(kind.name + " in a view " + std::to_string(viewHeight) + " high");
            auto* stack = new QVBoxLayout;
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(10);
            QLabel* note = kind.make();
            auto* field = new PlateField(QStringLiteral("2.5"));
            PlateLabels::styleField(field);
            stack->addWidget(note);
            stack->addWidget(field);
            QScrollArea page;
            page.setWidget(new FlippedStackHost(stack));
            page.setWidgetResizable(true);
            page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            page.resize(1000, viewHeight);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            QCoreApplication::processEvents();

            const int width = note->maximumWidth();
            EXPECT_EQ(note->width(), width);
            // More lines at its width than at the page's: the case a page
            // asking at its own width gets wrong.
            ASSERT_GT(note->heightForWidth(width), note->QLabel::heightForWidth(1000));
            EXPECT_GE(note->height(), note->heightForWidth(note->width()));
            EXPECT_GE(field->height(), field->minimumSizeHint().height());
            EXPECT_GE(field->y(), note->y() + note->height());
        }
    }
}

}  // namespace wrapped_label_test
