#include "windows/action_table/action_window.h"

#include "can/can_if.h"
#include "config/config.h"
#include "core/data_window/tool_bar.h"
#include "interfaces/triggers/trigger_list.h"
#include "widgets/prompts.h"
#include "windows/action_table/row_editors.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int default_update_rate_ms = 150;
constexpr QSize initial_size(820, 180); // wide enough for a row from its channel to its button

std::vector<ZelActionColumn> with_channel_column(std::vector<ZelActionColumn> columns)
{
    columns.insert(columns.begin(),
                   {.key = "channel",
                    .header = ZelActionWindow::tr("Channel"),
                    .tip = ZelActionWindow::tr("<p><h3>CAN Channel</h3>Select the CAN channel on which the message "
                                               "shall be sent.</p>")});
    return columns;
}

/// The label of a button that cannot be pressed stays recognisably red.
QPalette marked_palette()
{
    QPalette palette;
    palette.setColor(QPalette::ButtonText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(Qt::red).lighter());
    return palette;
}

} // namespace

ZelActionWindow::ZelActionWindow(const QString& type_name, QWidget* parent, Layout layout)
    : ZelDataWindow(type_name, parent), counter_column_(layout.counter_column),
      repeating_buttons_(layout.repeating_buttons),
      table_(new ZelActionTable(this, with_channel_column(std::move(layout.columns)), layout.action_tip))
{
    set_update_rate(default_update_rate_ms);
    fill_toolbar(layout);
    set_main_widget(table_);
    setFocusProxy(table_);
    resize(initial_size);
    set_common_editors();
    connect_table();
    follow_triggers();
    selection_changed();
}

ZelActionWindow::~ZelActionWindow()
{
    // An open editor would commit to its row when it loses the focus, and the rows go before the table does.
    const QSignalBlocker half_destroyed(this);
    table_->end_edit();
    global_trigger_list().disconnect(this);
}

void ZelActionWindow::fill_toolbar(const Layout& layout)
{
    ZelToolBar& bar = toolbar();
    bar.add_button("row_insert", layout.insert_tip, this, &ZelActionWindow::add_message);
    delete_button_ = bar.add_button("row_delete", layout.delete_tip, this, &ZelActionWindow::delete_selected_messages);
    bar.add_separator();
    up_button_ = bar.add_button("row_move_up", layout.up_tip, this, &ZelActionWindow::shuffle_up);
    down_button_ = bar.add_button("row_move_down", layout.down_tip, this, &ZelActionWindow::shuffle_down);
}

void ZelActionWindow::set_common_editors()
{
    using Row = ZelActionRow;
    set_editor<Row>(
        Row::channel_column,
        [](const Row& row, QWidget* parent) { return new InterfaceComboBox(parent, row.job().channel()); },
        [](Row& row, const InterfaceComboBox& editor) { row.set_channel(editor.interface()); });
    set_editor<Row>(
        table_->comment_column(),
        [](const Row& row, QWidget* parent) { return make_text_editor(parent, row.comment()); },
        [](Row& row, const QLineEdit& editor) { row.set_comment(editor.text()); });
    set_editor<Row>(
        table_->trigger_column(),
        [](const Row& row, QWidget* parent) {
            const QStringList choices = QStringList(Row::no_trigger_text()) + global_trigger_list().names();
            return make_choice_editor(parent, choices, row.trigger_text());
        },
        [](Row& row, const QComboBox& editor) { row.set_trigger(global_trigger_list().find(editor.currentText())); });
}

void ZelActionWindow::connect_table()
{
    connect(table_, &ZelActionTable::button_clicked, this, [this](int row) { gui_send(*rows_[row]); });
    connect(table_, &ZelActionTable::itemSelectionChanged, this, &ZelActionWindow::selection_changed);
    connect(table_, &ZelActionTable::currentCellChanged, this, &ZelActionWindow::current_row_changed);
    connect(table_, &ZelActionTable::customContextMenuRequested, this, &ZelActionWindow::show_context_menu);
    connect(table_, &ZelActionTable::column_visibility_changed, this, &ZelActionWindow::configuration_changed);
}

void ZelActionWindow::follow_triggers()
{
    const ZelTriggerList* triggers = &global_trigger_list();
    connect(triggers, &ZelTriggerList::trigger_renamed, this, &ZelActionWindow::show_rows);
    connect(triggers, &ZelTriggerList::trigger_removed, this, [this](const ZelTrigger* removed) {
        for (const auto& row : rows_) {
            if (row->trigger() == removed)
                row->set_trigger(nullptr);
        }
        show_rows();
    });
}

void ZelActionWindow::append_row(std::unique_ptr<ZelActionRow> row)
{
    if (is_running())
        row->job().measurement_starts();
    rows_.push_back(std::move(row));
    table_->append_row();
    show_row(row_count() - 1);
    if (row_count() == 1)
        table_->fit_columns();
    selection_changed();
    emit configuration_changed();
}

void ZelActionWindow::delete_message(int row)
{
    if (row >= 0 && row < row_count())
        delete_rows({row});
}

void ZelActionWindow::delete_selected_messages()
{
    delete_rows(table_->selected_rows());
}

void ZelActionWindow::delete_rows(const std::vector<int>& rows)
{
    table_->end_edit();
    {
        const QSignalBlocker rows_and_table_differ(table_);
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            table_->removeRow(*row);
            rows_.erase(rows_.begin() + *row);
        }
    }
    selection_changed();
    emit configuration_changed();
}

void ZelActionWindow::shuffle(int step)
{
    table_->end_edit();
    std::vector<int> selected = table_->selected_rows();
    if (step > 0)
        std::ranges::reverse(selected);
    if (selected.empty() || selected.front() + step < 0 || selected.front() + step >= row_count())
        return;

    const int current = table_->currentRow();
    const bool current_moves = std::ranges::count(selected, current) > 0;
    for (int& row : selected) {
        std::swap(rows_[row], rows_[row + step]);
        row += step;
    }
    table_->select_rows(selected, current_moves ? current + step : selected.front());
    show_rows();
    emit configuration_changed();
}

void ZelActionWindow::selection_changed()
{
    const std::vector<int> selected = table_->selected_rows();
    delete_button_->setEnabled(!selected.empty());
    up_button_->setEnabled(!selected.empty() && selected.front() > 0);
    down_button_->setEnabled(!selected.empty() && selected.back() < row_count() - 1);
    emit current_row_changed();
}

QStringList ZelActionWindow::texts_of(int row) const
{
    const ZelActionRow& values = *rows_[row];
    QStringList texts;
    for (int column = 0; column < table_->comment_column(); ++column)
        texts.append(values.text(column));
    return texts << values.comment() << values.trigger_text();
}

void ZelActionWindow::show_row(int row)
{
    const QStringList texts = texts_of(row);
    for (int column = 0; column < texts.size(); ++column) {
        if (column != counter_column_)
            table_->item(row, column)->setText(texts[column]);
    }

    QPushButton& button = table_->button(row);
    const ZelRowJob& job = rows_[row]->job();
    button.setEnabled(is_running() && job.has_active_channel());
    button.setAutoRepeat(repeating_buttons_ && job.is_single_step());
    button.setPalette(rows_[row]->is_marked() ? marked_palette() : QPalette());
    show_activity(row);
}

void ZelActionWindow::show_activity(int row)
{
    const ZelRowJob& job = rows_[row]->job();
    table_->item(row, counter_column_)->setText(QString::number(job.transmitted()));
    if (job.is_single_step())
        table_->button(row).setText(tr("Send"));
    else
        table_->button(row).setText(job.is_running() ? tr("Stop") : tr("Start"));
}

void ZelActionWindow::show_rows()
{
    for (int row = 0; row < row_count(); ++row)
        show_row(row);
    emit current_row_changed();
}

void ZelActionWindow::edit_row(int row, const std::function<void()>& change)
{
    const QStringList before = texts_of(row);
    change();
    show_row(row);
    emit current_row_changed();
    if (texts_of(row) != before)
        emit configuration_changed();
}

void ZelActionWindow::gui_send(ZelActionRow& row)
{
    table_->end_edit();
    row.job().send();
    update_signals();
}

void ZelActionWindow::show_context_menu(const QPoint& position)
{
    const int row = table_->rowAt(position.y());
    QMenu menu;
    menu.addAction(tr("Properties"), this, &ZelActionWindow::open_properties_dialog);
    add_workspace_action(menu);
    menu.addAction(tr("Remove this Line"), this, [this, row] { delete_message(row); })->setEnabled(row >= 0);
    menu.addAction(tr("Add Line"), this, &ZelActionWindow::add_message);
    table_->add_column_actions(menu, table_->columnAt(position.x()));
    user_prompts().run_menu(menu, table_->viewport()->mapToGlobal(position));
}

void ZelActionWindow::startup()
{
    for (const auto& row : rows_)
        row->job().measurement_starts();
    ZelDataWindow::startup();
}

void ZelActionWindow::stop()
{
    for (const auto& row : rows_)
        row->job().measurement_stopped();
    ZelDataWindow::stop();
}

void ZelActionWindow::state_changed()
{
    show_rows();
}

void ZelActionWindow::update_signals()
{
    if (is_paused())
        return;
    for (int row = 0; row < row_count(); ++row)
        show_activity(row);
}

void ZelActionWindow::remove_interface(const QString& interface_name)
{
    replace_interface(interface_name, nullptr);
}

void ZelActionWindow::interface_configuration_changed(const QString& interface_name)
{
    replace_interface(interface_name, ZelCanIf::find_can_interface(interface_name));
}

void ZelActionWindow::replace_interface(const QString& interface_name, ZelCanIf* replacement)
{
    table_->end_edit();
    for (const auto& row : rows_)
        row->replace_interface(interface_name, replacement);
    show_rows();
}

void ZelActionWindow::write_configuration(PnxConfig& config)
{
    write_table_configuration(config);
}

PnxConfigGroup& ZelActionWindow::write_table_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    group.write_int("number_of_messages", row_count());
    table_->write_columns(group);
    PnxConfigGroup& list = *group.add_group("messages");
    for (const auto& row : rows_)
        row->write_configuration(*list.add_group(""));
    return group;
}

void ZelActionWindow::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    for (const PnxConfigGroup* entry : group.groups_in("messages")) {
        std::unique_ptr<ZelActionRow> row = create_row();
        row->read_configuration(*entry);
        append_row(std::move(row));
    }
    table_->read_columns(group);
}
