/*
 * Carries a timer condition between its data and the form. Triggers are shown and stored by name,
 * whereas events travel as box indexes, so the entries Set, Reset and Changed must keep the order
 * of the `Event` enum. The cancel boxes can be used only while their check box is ticked, yet
 * their contents are read back either way.
 */
#include "interfaces/dialogs/triggers/window_trigger_cond_timer.h"

#include "interfaces/triggers/trigger_list.h"
#include "ui_window_trigger_cond_timer.h"
#include "widgets/combo_select.h"

#include <QIntValidator>

namespace {

using Event = ZelTriggerCondTimerData::Event;

void show_event(QComboBox* trigger_box, QComboBox* event_box, const ZelTriggerList& triggers, const QString& trigger,
                Event event)
{
    trigger_box->clear();
    // The empty first entry lets a condition name no trigger.
    trigger_box->addItems(QStringList{""} + triggers.names());
    combo_select_text(trigger_box, trigger);
    // An event outside the enum leaves the box at the entry it already shows instead of clearing
    // it.
    if (event >= Event::set && event <= Event::changed)
        event_box->setCurrentIndex(int(event));
}

} // namespace

ZelWindowTriggerCondTimer::ZelWindowTriggerCondTimer(QWidget* parent)
    : ZelWindowTriggerCond(parent), form_(std::make_unique<Ui::WindowTriggerCondTimerBase>())
{
    setObjectName("trigger_cond_timer");
    form_->setupUi(this);
    for (QComboBox* box : {form_->combo_trigger_cond, form_->combo_cancel_trigger_cond})
        box->addItems({tr("Set"), tr("Reset"), tr("Changed")});
    for (QComboBox* box : {form_->combo_cancel_trigger, form_->combo_cancel_trigger_cond}) {
        // `toggled` comes only with a change, so the boxes are disabled here to match a check box
        // that starts unticked. Loading a condition with an active cancel event then enables them.
        box->setEnabled(false);
        connect(form_->cb_cancel_trigger, &QCheckBox::toggled, box, &QWidget::setEnabled);
    }
    auto* validator = new QIntValidator(0, std::numeric_limits<int>::max(), this);
    // The validator has to accept the same notation that `toUInt` reads, and that is the C
    // locale's.
    validator->setLocale(QLocale::c());
    form_->le_timeout->setValidator(validator);
}

ZelWindowTriggerCondTimer::~ZelWindowTriggerCondTimer() = default;

void ZelWindowTriggerCondTimer::set_cond_data(const ZelTriggerCondData& data, const ZelTriggerList& triggers)
{
    const auto& timer = static_cast<const ZelTriggerCondTimerData&>(data);
    show_event(form_->combo_trigger, form_->combo_trigger_cond, triggers, timer.inp_trigger, timer.cond);
    show_event(form_->combo_cancel_trigger, form_->combo_cancel_trigger_cond, triggers, timer.cancel_trigger,
               timer.cancel_cond);
    form_->le_timeout->setText(QString::number(timer.timeout));
    form_->cb_cancel_trigger->setChecked(timer.cancel_active);
}

void ZelWindowTriggerCondTimer::get_cond_data(ZelTriggerCondData& data)
{
    auto& timer = static_cast<ZelTriggerCondTimerData&>(data);
    timer.inp_trigger = form_->combo_trigger->currentText();
    timer.cond = Event(form_->combo_trigger_cond->currentIndex());
    // An empty field gives 0, since `toUInt` returns that for text it cannot read.
    timer.timeout = form_->le_timeout->text().toUInt();
    timer.cancel_active = form_->cb_cancel_trigger->isChecked();
    timer.cancel_trigger = form_->combo_cancel_trigger->currentText();
    timer.cancel_cond = Event(form_->combo_cancel_trigger_cond->currentIndex());
}
