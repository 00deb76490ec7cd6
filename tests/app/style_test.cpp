/*
 * Asks the style for the title rectangle of group boxes in several font sizes and checks that it
 * is at least as wide as the title's text.
 */
#include "app/style.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(Style, GroupBoxTitlesKeepTheirLastLetter)
{
    // A widget does not own its style, so this one is declared outside the loops and outlives
    // every box.
    ZelStyle style;
    for (const int point_size : {9, 12, 40}) {
        for (const char* title : {"Extended Identifier (29 bit)", "Bitrate Settings (Only required for Master Mode)"}) {
            SCOPED_TRACE(testing::Message() << title << " at " << point_size << " points");
            QGroupBox box(title);
            box.setStyle(&style);
            QFont font = box.font();
            font.setPointSize(point_size);
            box.setFont(font);
            (new QVBoxLayout(&box))->addWidget(new QLabel("content"));
            // The spare 200 pixels keep the box's own width from limiting the title.
            box.resize(box.sizeHint().width() + 200, box.sizeHint().height());

            QStyleOptionGroupBox option;
            // Copies the box's font metrics and rectangle, so it must follow the font change and
            // the resize.
            option.initFrom(&box);
            option.text = box.title();
            option.textAlignment = box.alignment();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect label = style.subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
            EXPECT_GE(label.width(), box.fontMetrics().horizontalAdvance(box.title()));
        }
    }
}
