/*
 * Joins a signal view to a tool bar with a value field and registers the pair as a window type.
 * The view's signals fill and enable the field, while typing, Return and the buttons call back
 * into the view. Every `values_changed` leads to `state_changed`, which decides whether the commit
 * button can be used. The configuration stores each signal by interface and name, together with
 * its display base.
 */
#include "windows/tune/tune.h"

#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "windows/tune/number_base_validator.h"
#include "windows/tune/signal_view.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr char window_type[] = "Tune";
constexpr int default_update_rate_ms = 250;
constexpr QSize initial_size(280, 300); // wide enough for the tool bar
constexpr QSize smallest_view(150, 50);
constexpr int narrowest_value_field = 70;

} // namespace

ZelTune::ZelTune(QWidget* parent)
    : ZelDataWindow(window_type, parent), view_(new ZelSignalView(this)), validator_(new ZelNumberBaseValidator(this))
{
    set_help_id("TuneWindow");
    set_update_rate(default_update_rate_ms);
    enable_file_output();
    create_tool_bar();
    view_->setMinimumSize(smallest_view);
    set_main_widget(view_);

    connect(view_, &ZelSignalView::edit_value, this, &ZelTune::edit_value);
    connect(view_, &ZelSignalView::edit_allowed, this, &ZelTune::edit_allowed);
    connect(view_, &ZelSignalView::values_changed, this, &ZelTune::state_changed);
    connect(view_, &ZelSignalView::configuration_changed, this, &ZelTune::configuration_changed);
    // Has to follow the tool bar and the connections: the signals it emits reach the field and the
    // buttons at once and set their first state.
    view_->refresh();
    resize(initial_size);
}

void ZelTune::create_tool_bar()
{
    decrement_button_ = toolbar().add_button(
        "tune_decrement", tr("<p><h3>Decrement</h3>Decrement the output value in the edit window.</p>"), view_,
        &ZelSignalView::value_dec);
    decrement_button_->setAutoRepeat(true);

    value_edit_ = toolbar().add_widget(new QLineEdit);
    value_edit_->setObjectName("value_edit");
    value_edit_->setMinimumWidth(narrowest_value_field);
    value_edit_->setValidator(validator_);
    // `textEdited` reports only what the user types. The `setText` in `edit_value` does not cause
    // it, so showing a value never counts as an edit.
    connect(value_edit_, &QLineEdit::textEdited, view_, &ZelSignalView::value_changed);
    // The line edit emits this only for a text that the validator accepts, so Return does nothing
    // on an unfinished "2.5e".
    connect(value_edit_, &QLineEdit::returnPressed, view_, &ZelSignalView::update_outputs);

    increment_button_ = toolbar().add_button(
        "tune_increment", tr("<p><h3>Increment</h3>Increment the output value in the edit window.</p>"), view_,
        &ZelSignalView::value_inc);
    increment_button_->setAutoRepeat(true);
    commit_button_ = toolbar().add_button(
        "tune_commit",
        tr("<p><h3>Commit changed Values</h3>Write all modified values e.g. send it to the CAN bus.</p>"), view_,
        &ZelSignalView::update_outputs);
    toolbar().add_separator();
    create_standard_buttons();
}

ZelSignalDisplayList* ZelTune::signal_display_list()
{
    return &view_->signal_list();
}

void ZelTune::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& list = *write_base_configuration(config).add_group("signals");
    for (int row = 0; row < view_->signal_list().count(); ++row) {
        const ZelTuneEntry& entry = *view_->signal_list().entry(row);
        // A row without a signal is not stored, so the stored rows may be fewer than those on the
        // screen.
        if (!entry.signal())
            continue;
        PnxConfigGroup& group = *list.add_group("");
        group.write_string("sif", entry.interface_name());
        group.write_string("name", entry.signal_name());
        group.write_int("base", entry.base());
    }
}

void ZelTune::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    // The group and key names must stay the same as in `write_configuration`. A stored signal that
    // yields no entry is passed over, and the rows after it are still read.
    for (const PnxConfigGroup* row : group.groups_in("signals")) {
        if (auto* entry =
                static_cast<ZelTuneEntry*>(insert_stored_signal(row->read_string("sif"), row->read_string("name"))))
            entry->set_base(row->read_int("base"));
    }
    view_->refresh();
}

void ZelTune::startup()
{
    view_->signal_list().subscribe_all();
    ZelDataWindow::startup();
}

void ZelTune::state_changed()
{
    // Nothing can be committed by the button while the window is stopped, but edits stay pending.
    // After a commit the button goes grey as soon as no entry waits any more.
    commit_button_->setEnabled(is_running() && view_->is_modified());
}

void ZelTune::update_signals()
{
    // A pause holds back only the arriving values; edits and commits do not come through here.
    if (!is_paused())
        view_->update_inputs();
}

void ZelTune::signal_changed(const QString& interface_name, const QString& signal_name)
{
    ZelDataWindow::signal_changed(interface_name, signal_name);
    // A full refresh, since the current signal's value and whether it can be edited may both have
    // changed. `interface_configuration_changed` only repaints, which leaves a text being typed
    // untouched.
    view_->refresh();
}

void ZelTune::interface_configuration_changed(const QString& /*interface_name*/)
{
    view_->viewport()->update();
}

void ZelTune::edit_value(const QString& text)
{
    const ZelTuneEntry* entry = view_->signal_list().current_entry();
    // Set before the text, so that the text is judged by the rules of the signal it belongs to.
    // Without a current entry only integers are allowed.
    validator_->set_real_allowed(entry && entry->is_real());
    value_edit_->setText(text);
}

void ZelTune::edit_allowed(bool allowed)
{
    // A field that is disabled hands the focus on, and the cursor keys would leave the window with it.
    if (!allowed && value_edit_->hasFocus())
        view_->setFocus();
    decrement_button_->setEnabled(allowed);
    value_edit_->setEnabled(allowed);
    increment_button_->setEnabled(allowed);
}

void ZelTune::keyPressEvent(QKeyEvent* event)
{
    // Keys that the focused child does not use arrive here, so Up and Down move the cursor even
    // while the value field has the focus.
    if (!view_->handle_key(event->key()))
        ZelDataWindow::keyPressEvent(event);
}

void register_tune_window()
{
    // The name is the constant that the constructor passes to the base class, so the two cannot
    // drift apart. The texts are only marked for translation here.
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Tune"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Tune Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Watch Signals and modify them"),
        .icon = ":/icons/window_tune.svg",
        .factory = make_data_window<ZelTune>,
    });
}
