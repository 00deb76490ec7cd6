#include "support/fake_prompts.h"
#include "support/gui.h"
#include "support/window_rig.h"
#include "widgets/graph/graph_signal.h"
#include "widgets/graph/graph_window.h"
#include "widgets/graph/graph_x_axis.h"
#include "widgets/graph/graph_y_axis.h"
#include "windows/scope/scope.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <gmock/gmock.h>

using namespace test_support;
using testing::HasSubstr;
using testing::Not;

namespace {

class Scope : public testing::Test {
protected:
    Scope() { register_scope_window(); }

    void open(std::string_view configuration = "[Scope]\n")
    {
        window = &rig.load<ZelScope>(configuration);
        graph = &child<QGraphWindow>(*window);
        QCoreApplication::processEvents();
    }

    ZelScopeEntry& insert(const QString& name)
    {
        return static_cast<ZelScopeEntry&>(*window->insert_signal(source.name(), name));
    }

    /// One sample each millisecond, whose value is its time, with an update every 50.
    void feed_ramp(int from_ms, int to_ms)
    {
        for (int time = from_ms; time <= to_ms; ++time) {
            ramp.notify_consumers(ZelSignalValue(time / 1000.0, ZelTimestamp::from_milliseconds(time)));
            if (time % 50 == 0)
                window->update_signals();
        }
    }

    /// Every column holds the first sample of its time span.
    void expect_ramp_in_view(const QGraphSignal& curve) const
    {
        const QGraphXAxis& axis = *graph->x_axis();
        ASSERT_EQ(curve.samples().count(), axis.geometry().width());
        for (int column = 0; column < curve.samples().count(); ++column) {
            const double start = axis.lower() + column * axis.time_per_pixel();
            ASSERT_NEAR(curve.samples().value_at(column), start + 0.0005, 0.00051) << "column " << column;
        }
    }

    void choose(const QString& entry)
    {
        prompts.menu_choices = {entry};
        graph->show_context_menu({});
    }

    QToolButton& button(const QString& name) const { return child<QToolButton>(*window, "scope_" + name); }

    FakePrompts prompts;
    WindowRig rig;
    FakeInterface& source = rig.add_interface(rig.host);
    ZelSignal& ramp = source.add_signal("Engine.Ramp");
    ZelSignal& flag = source.add_signal("Flag", ZelSignalType::integer);
    ZelScope* window = nullptr;
    QGraphWindow* graph = nullptr;
};

TEST_F(Scope, ALongHiddenCurveIsDrawnFromTheLastFiveMinutes)
{
    open();
    ZelScopeEntry& entry = insert("Engine.Ramp");
    QGraphSignal& curve = *entry.graph_signal();
    graph->set_signal_active(&curve, false);
    ASSERT_TRUE(rig.start());
    feed_ramp(0, 305'000);
    graph->set_signal_active(&curve, true);
    feed_ramp(305'001, 310'000);
    rig.stop();

    EXPECT_NEAR(graph->x_axis()->upper(), 310, graph->x_axis()->time_per_pixel());
    expect_ramp_in_view(curve);
    EXPECT_EQ(entry.samples().count(), 300'001u);
    EXPECT_EQ(entry.samples()[0].time, 10);

    graph->x_axis()->set_range(52, 50);
    expect_ramp_in_view(curve);
    EXPECT_EQ(curve.previous_sample_value(), 49.999);

    ASSERT_TRUE(rig.start());
    EXPECT_EQ(graph->x_axis()->range(), (QGraphRange{.upper = 10, .lower = 0}));
    EXPECT_EQ(curve.samples().count(), 0);
    feed_ramp(0, 12'000);
    expect_ramp_in_view(curve);
}

TEST_F(Scope, APauseHoldsThePictureAndTheQueueStaysBounded)
{
    open();
    ZelScopeEntry& entry = insert("Engine.Ramp");
    ASSERT_TRUE(rig.start());
    // At 20,000 samples a second, with an update every 50 ms as the window's timer gives it, and one at the end.
    const auto push = [&](int count) {
        for (int sample = 1; sample <= count; ++sample) {
            ramp.notify_consumers(ZelSignalValue(1.0, ZelTimestamp{20, 0}));
            if (sample % 1000 == 0)
                window->update_signals();
        }
        window->update_signals();
        return entry.samples().count();
    };

    window->pause_button()->click();
    EXPECT_EQ(push(600'000), 500'000u);
    EXPECT_EQ(graph->x_axis()->upper(), 10);
    window->pause_button()->click();
    EXPECT_EQ(push(0), 400'000u);
    EXPECT_GT(graph->x_axis()->upper(), 19.9);
    EXPECT_EQ(push(50'000), 450'000u);
    EXPECT_EQ(push(1), 350'001u);
}

TEST_F(Scope, AWindowWithoutUpdateTimerStillKeepsRoomForTheSamples)
{
    open("[Scope]\nupdate_rate = 0\n");
    ZelScopeEntry& entry = insert("Engine.Ramp");
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(child<QTimer>(*window, "update_timer").isActive());
    // A minute of a signal sampled every millisecond, with a tick of the room timer every 250 ms.
    auto* room = window->findChild<QTimer*>("room_timer");
    for (int time = 1; time <= 60'000; ++time) {
        ramp.notify_consumers(ZelSignalValue(1.0, ZelTimestamp::from_milliseconds(time)));
        if (time % 250 == 0 && room && room->isActive())
            QMetaObject::invokeMethod(room, "timeout");
    }
    EXPECT_EQ(entry.samples().count(), 60'000u);
}

TEST_F(Scope, EntriesAndCurvesGoTogether)
{
    open();
    EXPECT_EQ(insert("Engine.Ramp").graph_signal()->name(), "Ramp");
    graph->select_only(insert("Flag").graph_signal());
    EXPECT_EQ(insert("Missing").graph_signal(), nullptr);

    rig.configuration_changes = 0;
    choose("Delete selected Signal");
    EXPECT_GT(rig.configuration_changes, 0);
    EXPECT_EQ(flag.use_count(), 0);
    EXPECT_THAT(rig.save(*window), testing::AllOf(HasSubstr("Engine.Ramp"), Not(HasSubstr("Flag"))));

    insert("Flag");
    rig.remove_interface(source);
    EXPECT_TRUE(graph->curves().empty());
    EXPECT_EQ(window->signal_display_list()->count(), 1);
}

TEST_F(Scope, TheButtonsFollowTheGraph)
{
    flag.set_characteristic(ZelSignalCharacteristic::digital);
    open();
    insert("Engine.Ramp");
    EXPECT_TRUE(button("connect").isChecked());
    QGraphSignal* digital = insert("Flag").graph_signal();
    EXPECT_FALSE(button("connect").isChecked());
    graph->select_only(digital);
    button("digital").click();
    EXPECT_TRUE(button("digital").isChecked());
    bool modified = false;
    const auto connection = QObject::connect(window, &ZelScope::configuration_changed, [&] { modified = true; });
    choose("Dots");
    QObject::disconnect(connection);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(button("dots").isChecked());

    button("separate").click();
    EXPECT_EQ(graph->signal_mode(), QGraphSignalMode::separate);
    EXPECT_FALSE(button("common_scale").isChecked());
    choose("Grid");
    EXPECT_FALSE(button("grid").isChecked());
    choose("100ms");
    EXPECT_EQ(graph->x_axis()->range_width(), 1);

    graph->x_axis()->zoom_to(5, 2, "Zoom");
    button("undo").click();
    EXPECT_EQ(graph->x_axis()->upper(), 1);
    EXPECT_FALSE(button("undo").isEnabled());
    button("redo").click();
    EXPECT_EQ(graph->x_axis()->upper(), 5);
}

TEST_F(Scope, ReadsItsConfigurationSkipsWhatIsWrongAndKeepsWhatIsMissing)
{
    flag.set_max(7);
    open(R"([Scope]
xscale=29
grid_mode=false
signal_mode=1
font_size=10
signals=( ( {sif}"Gone1" {name}"Flag" ) ( {sif}"Fake1" {name}"Gone" )
  ( {sif}"Fake1" {name}"Engine.Ramp" {active}false {dmode}4 {color}"#123456" {limits}true {ymin}"-0.25" {ymax}"1e+12" )
  ( {sif}"Fake1" {name}"Flag" {color}"none" {limits}true {ymin}"3" {ymax}"3" ) )
)");
    // A signal that its interface lacks stays as a placeholder, for the day the interface defines it again.
    ASSERT_EQ(graph->curves().size(), 3u);
    EXPECT_EQ(window->signal_display_list()->at(0)->signal_name(), "Gone");
    const QGraphSignal& ramp = *graph->curves()[1];
    EXPECT_FALSE(ramp.is_visible());
    EXPECT_EQ(ramp.draw_mode(), QGraphDrawMode::bars);
    EXPECT_EQ(ramp.color().name(), "#123456");
    EXPECT_EQ(ramp.y_axis()->range(), (QGraphRange{.upper = 1e12, .lower = -0.25}));
    EXPECT_EQ(graph->curves()[2]->y_axis()->range(), (QGraphRange{.upper = 7, .lower = 0}));

    const std::string saved = rig.save(*window);
    for (const char* line : {"xscale=29", "grid_mode=false", "signal_mode=1", "font_size=10", "{name}\"Gone\""})
        EXPECT_THAT(saved, HasSubstr(line));
    EXPECT_THAT(saved, Not(HasSubstr("Gone1")));
    EXPECT_EQ(rig.save(rig.reopen(*window)), saved);
}

} // namespace
