#include "widgets/color_combo_box.h"

#include "support/fake_prompts.h"
#include "support/gui.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class ColorComboBox : public testing::Test {
protected:
    ColorComboBox()
    {
        box.setMoreItemShown(true);
        box.setMoreItemShown(true);
        box.insertColor(Qt::red, "Red");
        box.insertColor(Qt::blue, "Blue", 99);
        box.insertColor(Qt::green, "Green", 1);
        QObject::connect(&box, &QtColorComboBox::activated, [this](const QColor& color) { activated += color; });
    }

    QString entries() const
    {
        QStringList texts;
        for (int index = 0; index < box.count(); ++index)
            texts += box.itemText(index);
        return texts.join('|');
    }

    void choose_more() { QTest::keyClick(&box, Qt::Key_End); }

    test_support::FakePrompts prompts;
    QtColorComboBox box;
    QList<QColor> activated;
};

} // namespace

TEST_F(ColorComboBox, MoreAddsNumberedColorsBeforeItself)
{
    prompts.colors = {Qt::cyan, Qt::magenta};
    choose_more();
    choose_more();
    EXPECT_EQ(entries(), "Red|Green|Blue|User color 1|User color 2|More...");
    EXPECT_EQ(box.currentColor(), Qt::magenta);
    EXPECT_EQ(activated, (QList<QColor>{Qt::cyan, Qt::magenta}));
    test_support::screenshot(box, "color_combo_box");

    box.setMoreItemShown(false);
    EXPECT_EQ(entries(), "Red|Green|Blue|User color 1|User color 2");
}

TEST_F(ColorComboBox, CancellingReturnsToTheColorThatWasCurrent)
{
    choose_more();
    EXPECT_EQ(box.currentColor(), Qt::red);

    box.setCurrentColor(Qt::green);
    box.setCurrentColor(Qt::black);
    box.setCurrentColor(QColor());
    choose_more();
    EXPECT_EQ(box.currentColor(), Qt::green);
    EXPECT_EQ(activated, (QList<QColor>{Qt::red, Qt::green}));
}
