/*
 * Builds panel items from Qwt's controls and gives their scales readable steps. Sliders and dials
 * are polled: each update compares the control's whole-number position with the last one written
 * and writes only a difference. The thermometer only displays, through the setters it registers.
 * All of them hand a new range to set_scale, which takes its step from scale_step_size.
 */
#include "windows/panel/items/qwt_items.h"

#include "windows/panel/items/qwt_dial_widget.h"

#include <qwt_slider.h>
#include <qwt_thermo.h>

#include <cmath>

namespace {

constexpr int usual_intervals = 10;
/// Labels side by side need more room.
constexpr int horizontal_intervals = 5;
constexpr unsigned key_steps = 100;

void set_scale(QwtAbstractScale& scale, double lower, double upper, int wanted_intervals)
{
    // The step goes first and last, so that the new range is never cut into steps that suited the old one.
    scale.setScaleStepSize(0.0);
    scale.setScale(lower, upper);
    scale.setScaleStepSize(scale_step_size(lower, upper, wanted_intervals));
}

QwtSlider* make_slider(QWidget* parent, Qt::Orientation orientation)
{
    auto* slider = new QwtSlider(orientation, parent);
    slider->setTrough(true);
    slider->setGroove(false);
    slider->setScalePosition(QwtSlider::LeadingScale);
    return slider;
}

} // namespace

// Only the end further from zero counts, and a scale that crosses zero gets half the wanted
// intervals on that side. For 0 to 250 and 10 intervals, steps of 10, 20 and 50 give 25, 12.5 and
// 5, so 20 is nearest. For -100 to 50, 5 intervals are wanted up to 100, which again gives 20.
double scale_step_size(double lower, double upper, double wanted)
{
    double top = upper;
    if (lower < 0 && upper > 0) {
        wanted /= 2;
        top = std::max(upper, -lower);
    } else if (upper <= 0) {
        top = -lower;
    }

    double step = 1.0;
    // An infinite or NaN end would never meet either condition that ends the loop below.
    if (top <= 1.0 || !std::isfinite(top))
        return step;

    double best_distance = 100.0;
    for (double decade = 1.0; best_distance > 0; decade *= 10) {
        for (const double candidate : {decade, 2 * decade, 5 * decade}) {
            const double distance = std::abs(top / candidate - wanted);
            if (distance < best_distance) {
                best_distance = distance;
                step = candidate;
            }
        }
        // The next decade's steps would all be more than five times as long as the scale's larger
        // end.
        if (top < 2 * decade)
            break;
    }
    return step;
}

ZelQwtPanelInputItem::ZelQwtPanelInputItem(QwtAbstractSlider* control, int wanted_intervals)
    : control_(adopt_widget(control)), binding_(add_binding()), wanted_intervals_(wanted_intervals)
{
    control_.setTracking(true);
    control_.setTotalSteps(key_steps);
    control_.setPageSteps(1);
    // With alignment on, dragging would snap to the key steps, of which there are only 100 over
    // the whole range.
    control_.setStepAlignment(false);
    control_.setValue(0.0);
}

void ZelQwtPanelInputItem::startup()
{
    control_.setValue(binding_.start_value());
    // So every start value but 0 is written by the first update.
    last_written_ = saturating_cast<int32_t>(-binding_.start_value());
}

void ZelQwtPanelInputItem::update(ZelTimestamp)
{
    // Moving the control within the same whole number writes nothing.
    const auto position = saturating_cast<int32_t>(control_.value());
    if (std::exchange(last_written_, position) != position)
        binding_.write(position);
}

void ZelQwtPanelInputItem::update_range()
{
    if (const auto range = binding_.range())
        set_scale(control_, range->lower, range->upper, wanted_intervals_);
}

ZelQwtPanelItemSlider::ZelQwtPanelItemSlider(QWidget* parent, Qt::Orientation orientation)
    : ZelQwtPanelInputItem(make_slider(parent, orientation),
                           orientation == Qt::Horizontal ? horizontal_intervals : usual_intervals)
{
    resize_to_hint();
}

ZelQwtPanelItemDial::ZelQwtPanelItemDial(QWidget* parent)
    : ZelQwtPanelInputItem(new ZelQwtDial(parent), usual_intervals)
{
}

ZelQwtPanelItemThermo::ZelQwtPanelItemThermo(QWidget* parent)
{
    auto& thermometer = adopt_widget(new QwtThermo(parent));
    add_display(std::bind_front(&QwtThermo::setValue, &thermometer),
                [&thermometer](double lower, double upper) { set_scale(thermometer, lower, upper, usual_intervals); });
}
