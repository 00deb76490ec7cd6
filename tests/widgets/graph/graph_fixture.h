/*
 * Gives the graph tests a visible graph, curves with known samples and simulated mouse and menu
 * input. A test adds signals, turns times and values into widget pixels with pixel(), and passes
 * those points to the mouse helpers. The events are delivered before a helper returns, so most
 * results can be checked at once.
 */
#pragma once

#include "support/fake_prompts.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"
#include "widgets/graph/vector_signal.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

// For tests that repeat their checks in every way of arranging the curves.
inline constexpr QGraphSignalMode all_signal_modes[] = {QGraphSignalMode::overlapped, QGraphSignalMode::separate,
                                                        QGraphSignalMode::common};

/// A graph on the screen that shows the seconds 0 to 10, and a user's hands.
class GraphFixture : public testing::Test {
protected:
    GraphFixture()
    {
        graph.setGeometry(10, 10, 700, 400);
        graph.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&graph));
    }

    // The samples are recorded first and then fetched in one go, so the curve has them when the
    // reference is returned. Without samples the signal is there but has nothing to draw.
    VectorSignal& add(const QString& name, const std::vector<std::pair<double, double>>& samples = {})
    {
        VectorSignal& signal = VectorSignal::add_to(graph, name, "V");
        for (const auto& [time, value] : samples)
            signal.record(time, value);
        signal.fetch_samples(true, true);
        return signal;
    }

    VectorSignal& add_level(const QString& name, double value) { return add(name, {{0, value}, {9.9, value}}); }

    /// The pixel of a time and a value, worked out from the ranges and the curve's area alone.
    static QPoint pixel(const QGraphSignal& signal, double time, double value)
    {
        // With 0 to 10 on a width of 600, the time 5 lies 300 pixels from the left. Values count
        // upwards from the bottom row, and height - 1 puts the upper end exactly on the top row.
        // The 1e-6 keeps a product just below a whole number from being cut to the pixel before.
        // An axis of no width would divide by zero.
        const QRect& area = signal.geometry();
        const auto share = [](const QGraphAxis* axis, double number) {
            return (number - axis->lower()) / (axis->upper() - axis->lower());
        };
        return {area.left() + static_cast<int>(share(signal.x_axis(), time) * area.width() + 1e-6),
                area.bottom() - static_cast<int>(share(signal.y_axis(), value) * (area.height() - 1) + 1e-6)};
    }

    void move_mouse(const QPoint& to, Qt::MouseButtons buttons = {}, Qt::KeyboardModifiers modifiers = {})
    {
        // The event carries the held buttons itself, so a drag does not depend on the state of the
        // real mouse.
        QMouseEvent event(QEvent::MouseMove, to, Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(&graph, &event);
    }

    void click(const QPoint& at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(&graph, Qt::LeftButton, modifiers, at);
    }

    void double_click(const QPoint& at)
    {
        // A real double click begins with an ordinary click, so whatever a single click does at
        // this point happens as well.
        click(at);
        QTest::mouseDClick(&graph, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&graph, Qt::LeftButton, {}, at);
    }

    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&graph, Qt::LeftButton, modifiers, from);
        // The stop half way gives the graph two moves with the button held, as a drag by hand
        // gives several.
        move_mouse((from + to) / 2, Qt::LeftButton, modifiers);
        move_mouse(to, Qt::LeftButton, modifiers);
        QTest::mouseRelease(&graph, Qt::LeftButton, modifiers, to);
    }

    void choose(const QString& menu_entry)
    {
        // The answer has to be queued first, because the menu opens and is answered while the
        // event is being sent.
        prompts.menu_choices.push_back(menu_entry);
        QContextMenuEvent event(QContextMenuEvent::Mouse, {});
        QApplication::sendEvent(&graph, &event);
    }

    // Declared before the graph, so the fake is in place when the graph is built and outlives it.
    test_support::FakePrompts prompts;
    QGraphWindow graph;
};
