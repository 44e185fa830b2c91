// The check that no text is cut short in silence tells a cut label from one
// that fits, wraps or ends in "…" with its whole text as its tooltip.
#include "ui/plate/PlateTestSupport.h"
#include "ui/plate/TextFitCheck.h"

#include <QTest>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace text_fit_check_test {

namespace {

constexpr const char* kLong = "listening for OSC on lo port 8000 and every other interface of this computer";

struct Case {
    const char* what;
    bool eliding;
    bool wraps;
    bool tip;
    int width;
    bool cut;
};

}  // namespace

using TextFitCheck = platetest::Plated;

TEST_F(TextFitCheck, TellsACutLabelFromOneThatFitsWrapsOrEndsInAnEllipsis) {
    look(Plate::Mode::night, 1.25);
    const Case cases[] = {
        {"plain label, wide enough", false, false, false, 2000, false},
        {"plain label, too narrow", false, false, false, 120, true},
        {"eliding label with its tooltip", true, false, true, 120, false},
        {"eliding label, its whole text its own tooltip", true, false, false, 120, false},
        {"wrapping label given its height", false, true, false, 120, false},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QLabel* label = c.eliding ? new ElidingLabel : new QLabel;
        label->setText(kLong);
        label->setWordWrap(c.wraps);
        if (c.tip) label->setToolTip(kLong);
        layout->addWidget(label);
        window.setFixedSize(c.width, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto cuts = textfit::cutTexts(&window);
        EXPECT_EQ(!cuts.empty(), c.cut) << c.what << textfit::listed(cuts);
    }
}

TEST_F(TextFitCheck, AWrappedLabelHeldToOneLineIsCut) {
    look(Plate::Mode::day, 1.0);
    QWidget window;
    auto* label = new QLabel(kLong, &window);
    label->setWordWrap(true);
    label->setGeometry(0, 0, 120, label->fontMetrics().height());
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(textfit::cutTexts(&window).size(), 1u);
}

TEST_F(TextFitCheck, ATextLaidOverAnotherIsNamed) {
    look(Plate::Mode::night, 1.0);
    QWidget window;
    auto* hint = new QLabel("a hint", &window);
    auto* button = new PlateButton("Found");
    button->setParent(&window);
    hint->setGeometry(0, 0, 200, 30);
    button->setGeometry(150, 0, 120, 30);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto cuts = textfit::cutTexts(&window);
    ASSERT_EQ(cuts.size(), 1u) << textfit::listed(cuts);
    EXPECT_NE(cuts[0].find("lies under"), std::string::npos) << cuts[0];
    button->move(200, 0);
    EXPECT_TRUE(textfit::cutTexts(&window).empty());
}

// A line cut short while the row it stands in leaves room empty is named;
// one that has all the room its row can give is not.
TEST_F(TextFitCheck, ALabelCutBesideEmptyRoomIsNamed) {
    look(Plate::Mode::night, 1.25);
    for (const int labelStretch : {1, 0}) {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* label = new ElidingLabel;
        label->setText(kLong);
        label->setMinimumWidth(100);
        row->addWidget(label, labelStretch);
        row->addWidget(new PlateButton("Cancel"));
        row->addStretch(1);
        window.resize(int(label->sizeHint().width() * 1.5), 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto cuts = textfit::cutTexts(&window);
        if (labelStretch == 1) {
            ASSERT_EQ(cuts.size(), 1u) << textfit::listed(cuts);
            EXPECT_NE(cuts[0].find("empty"), std::string::npos) << cuts[0];
        } else {
            EXPECT_TRUE(cuts.empty()) << textfit::listed(cuts);
            EXPECT_EQ(label->shown(), label->text());
        }
    }
}

// A column with nothing in it, wider than its title, beside a cut text is
// named; one held to its title is not.
TEST_F(TextFitCheck, AnEmptyColumnWideBesideACutTextIsNamed) {
    look(Plate::Mode::night, 1.25);
    for (const int emptyWidth : {200, 0}) {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"Trigger", ""});
        for (int r = 0; r < 2; ++r) model.setItem(r, 0, new QStandardItem(kLong));
        QTableView table;
        table.setModel(&model);
        table.horizontalHeader()->resizeSection(0, 150);
        table.horizontalHeader()->resizeSection(1, emptyWidth);
        table.resize(500, 200);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        const auto cuts = textfit::cutTexts(&table);
        const bool named = std::any_of(cuts.begin(), cuts.end(),
                                       [](const std::string& c) { return c.find("stands empty") != std::string::npos; });
        EXPECT_EQ(named, emptyWidth > 0) << textfit::listed(cuts);
    }
}

}  // namespace text_fit_check_test
