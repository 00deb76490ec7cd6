/*
 * Plays mouse, menu and key input to a panel that is open for editing and checks where its items
 * end up. Points are given on the canvas, and the events go straight to the widget under the first
 * point. Later steps build on the selection and positions that earlier ones leave, so their order
 * matters. Once the rig is started, clicks operate the widgets instead of selecting them.
 */
#include "panel_test.h"

#include "windows/panel/grid.h"

#include <QTest>

namespace {

using testing::ElementsAre;

class PanelEditing : public PanelTest {
protected:
    /// Sends a mouse event at a point of the canvas to the widget that has the mouse.
    void send(QWidget& widget, QEvent::Type type, QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        // The local position is worked out anew for each event, because the widget may have moved
        // under a point that is fixed on the canvas.
        const QPoint global = canvas.mapToGlobal(point);
        QMouseEvent event(type, widget.mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(&widget, &event);
    }

    // The widget under the first point gets the whole sequence, as with Qt's own mouse grab, even
    // when the path leaves it. The first point is also sent as a move, so a path of one point is a
    // plain click.
    void drag(const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* child = canvas.childAt(path.front());
        QWidget& widget = child ? *child : canvas;
        send(widget, QEvent::MouseButtonPress, path.front(), modifiers);
        for (const QPoint point : path)
            send(widget, QEvent::MouseMove, point, modifiers);
        send(widget, QEvent::MouseButtonRelease, path.back(), modifiers);
    }

    void choose(const QString& entry, QPoint point)
    {
        QWidget* child = canvas.childAt(point);
        QWidget& widget = child ? *child : canvas;
        const QPoint global = canvas.mapToGlobal(point);
        prompts.menu_choices = {entry};
        QContextMenuEvent event(QContextMenuEvent::Mouse, widget.mapFromGlobal(global), global);
        QApplication::sendEvent(&widget, &event);
    }

    ZelPanelWindow& canvas = panel.canvas();
    ZelPanelEditor& editor = panel.editor();
};

TEST_F(PanelEditing, MenuInsertsAlignsColoursAndDeletes)
{
    choose("Vertical Slider", {23, 17});
    ASSERT_EQ(panel.items().size(), 1u);
    QWidget& widget = *panel.items()[0]->widget();
    EXPECT_EQ(widget.pos(), QPoint(20, 20));
    EXPECT_EQ(widget.size(), panel_grid::snapped(widget.size()));
    EXPECT_TRUE(panel.is_changed());

    // The left edge goes from 14 to 10 and the right edge from 14 + 31 = 45 to 50, which makes the
    // width 40. Rounding the width 31 by itself would give 30.
    widget.setGeometry(14, 16, 31, 9);
    const QPoint inside(30, 22);
    drag({inside});
    choose("Align Items to Grid", inside);
    EXPECT_EQ(widget.geometry(), QRect(10, 20, 40, 10));
    prompts.colors = {Qt::blue};
    choose("Choose Color for Selected Items", inside);
    EXPECT_EQ(foreground_color(widget), QColor(Qt::blue));

    choose("Deleted selected Item", inside);
    EXPECT_TRUE(panel.items().empty());
    choose("Snap to Grid", inside);
    choose("LED", {23, 17});
    EXPECT_EQ(panel.items().at(0)->widget()->pos(), QPoint(23, 17));
}

TEST_F(PanelEditing, EveryTypeIsMovedAndResizedEnabledOrNot)
{
    for (const ZelPanelItemType& type : panel_item_types()) {
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(type.name().toStdString());
            QWidget& widget = *add(type.name(), {20, 20, 100, 100}).widget();
            widget.setEnabled(enabled);
            drag({{70, 70}, {100, 90}});
            EXPECT_EQ(widget.geometry(), QRect(50, 40, 100, 100));
            // A press one pixel inside the top left corner takes hold of that corner. It moves by
            // 20 both ways while the opposite corner stays at (150, 140), which leaves 80 by 80.
            drag({{51, 41}, {71, 61}});
            EXPECT_EQ(widget.geometry(), QRect(70, 60, 80, 80));
            QTest::keyClick(rig.main_window()->focusWidget(), Qt::Key_Delete);
            ASSERT_TRUE(panel.items().empty());
        }
    }
}

TEST_F(PanelEditing, ResizingStopsAtOnePixelAndKeepsTheDialSquare)
{
    QWidget& label = *add("TextLabel", {20, 20, 40, 30}).widget();
    drag({{22, 35}, {202, 35}});
    EXPECT_EQ(label.geometry(), QRect(59, 20, 1, 30));
    label.setGeometry(20, 20, 40, 30);
    // The path overshoots and comes back to 20 right of the press. A width of 20 shows that the
    // size is measured from the press, not summed over steps that were cut off at one pixel.
    drag({{22, 35}, {202, 35}, {42, 35}});
    EXPECT_EQ(label.geometry(), QRect(40, 20, 20, 30));

    QWidget& dial = *add("Dial", {100, 20, 100, 30}).widget();
    EXPECT_EQ(dial.size(), QSize(100, 30));
    drag({{198, 35}, {208, 35}, {218, 35}});
    EXPECT_EQ(dial.size(), QSize(120, 120));
}

TEST_F(PanelEditing, ClicksAndRubberBandSelectAndTheSelectionMovesTogether)
{
    ZelPanelItem& a = add("PushButton", {20, 20, 40, 30});
    ZelPanelItem& b = add("CheckBox", {80, 20, 40, 30});
    drag({{40, 35}});
    drag({{100, 35}});
    EXPECT_THAT(editor.selection(), ElementsAre(&b));
    drag({{40, 35}}, Qt::ControlModifier);
    EXPECT_THAT(editor.selection(), ElementsAre(&b, &a));
    EXPECT_FALSE(widget_of<QAbstractButton>(b).isChecked());
    EXPECT_FALSE(panel.is_changed());

    // The band ends at x = 120, exactly where the second item ends, and that does not select it.
    drag({{120, 70}, {10, 10}});
    EXPECT_THAT(editor.selection(), ElementsAre(&a)) << "the band touches the other one's edge";
    drag({{10, 10}, {130, 70}});
    EXPECT_TRUE(canvas.rubber_band().isEmpty());
    drag({{100, 35}, {100, 55}});
    EXPECT_EQ(a.widget()->pos(), QPoint(20, 40));
    EXPECT_EQ(b.widget()->pos(), QPoint(80, 40));
    EXPECT_TRUE(panel.is_changed());

    ASSERT_TRUE(rig.start());
    EXPECT_TRUE(editor.selection().empty());
    drag({{88, 55}});
    EXPECT_TRUE(widget_of<QAbstractButton>(b).isChecked());
    EXPECT_FALSE(b.widget()->testAttribute(Qt::WA_SetCursor));
}

// Adding 5 and rounding down to a ten gives these results: -6 becomes -1 and then -10. Plain
// integer division would cut -1 to 0.
TEST(PanelGrid, RoundsHalvesUpOnBothSidesOfZero)
{
    for (const auto& [from, to] : {std::pair{4, 0}, {5, 10}, {-5, 0}, {-6, -10}, {-15, -10}, {-20, -20}})
        EXPECT_EQ(panel_grid::snapped(from), to);
}

TEST_F(PanelEditing, ClosingAsksBeforeWorkIsLost)
{
    QWidget& frame = *panel.parentWidget();
    for (int count = 0; count < 6; ++count)
        add("LED");
    EXPECT_FALSE(frame.close());
    EXPECT_THAT(prompts.messages.at(0).buttons, ElementsAre("Yes, Close it", "Cancel"));

    panel.set_filename(folder.filePath("no such folder/desk.ui"));
    panel.set_changed(true);
    EXPECT_FALSE(frame.close()) << "cancelled";
    // With no answer queued the prompt counts as cancelled. Answer 0 tries to save, which fails
    // for want of the folder, and the panel has to stay open.
    prompts.buttons = {0};
    EXPECT_FALSE(frame.close()) << "the save fails";

    ASSERT_TRUE(rig.start());
    panel.set_startup_hidden(true);
    EXPECT_FALSE(frame.close());
    EXPECT_FALSE(panel.isVisible());
    rig.stop();

    // One answer is queued for two calls, so a second question from close_window would be
    // cancelled and return false.
    prompts.buttons = {1};
    EXPECT_TRUE(panel.query_close());
    EXPECT_TRUE(panel.close_window()) << "one answer is enough";
}

} // namespace
