#include "windows/send/can_send.h"

#include "can/can_if.h"
#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "widgets/select_key.h"
#include "windows/send/send_editors.h"
#include "windows/send/send_row.h"
#include "windows/signal_table/can_signal_table.h"
#include "windows/signal_table/signal_table_dock.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
constexpr char window_type[] = "CanSend";
}

ZelActionWindow::Layout ZelCanSend::table_layout()
{
    std::vector<ZelActionColumn> columns{
        {.key = "id",
         .header = tr("Identifier"),
         .tip = tr("<p><h3>CAN Identifier</h3>Enter the CAN identfier in numeric format, or choose an identifier from "
                   "the associated CAN database.Numeric identifiers may contain a 'x' in order to send an extended "
                   "(29bit) frame.</p><p>Hexadecimal format can be obtained by appending a 'h'.</p><p>When using "
                   "schedule tables you can send a message only one time by appending a 's'.</p><p>Change the Id of a "
                   "symbolic Identifier by appending ':<NumId>' e.g. <font color=red>'Ramp:100'</font>.</p>"),
         .hideable = false},
        {.key = "dlc",
         .header = tr("DLC"),
         .tip = tr("<p><h3>DLC - Data Length Code</h3>Select how many bytes your CAN message should have.</p>")},
        {.key = "data",
         .header = tr("Data[hex]"),
         .tip = tr("<p><h3>Data field</h3>Data field for the CAN message - contains the number of bytes given by the "
                   "DLC column.</p>"),
         .widest_text = "00 00 00 00 00 00 00 00"},
        {.key = "rate",
         .header = tr("Rate[ms]"),
         .tip = tr("<p><h3>Sending Rate</h3>If you specify a value greater 0, the program will transmit that number of "
                   "messages per second if activated.</p>"),
         .alignment = Qt::AlignRight},
        {.key = "count",
         .header = tr("Count"),
         .tip = tr("<p><h3>Message Count</h3>Number of message to transmit - applies only when Rate is > 0.</p>"),
         .alignment = Qt::AlignRight},
        {.key = "tmt",
         .header = tr("Transmitted"),
         .tip = tr("<p><h3>Number of transmitted messages</h3>Counts the transmitted messages.</p>"),
         .alignment = Qt::AlignRight},
        {.key = "key",
         .header = tr("Send on Key"),
         .tip = tr("<p><h3>Acceleration Key</h3>Select a key for triggering the action (e.g. sending the message).</p"
                   "<p>You can assign the same key to more than one message, and then all those messages are "
                   "transmitted when the key is pressed.</p>")},
    };
    return {
        .columns = std::move(columns),
        .counter_column = SendRow::transmitted_column,
        .repeating_buttons = true,
        .action_tip = tr("<p><h3>Action</h3>Button that triggers the Action, which is either transmission of one "
                         "message if Rate is equal to zero, or starting/stopping transmission of messages with a "
                         "defined rate.</p><p><font color=red>Red</font> labels indicate the messages that are used by "
                         "the Tune Window(s) to store the values of the signals displayed in those windows.</p>"),
        .insert_tip = tr("<p><h3>Insert</h3>Insert new CAN message</p>"),
        .delete_tip = tr("<p><h3>Delete</h3>Delete selected CAN messages</p>"),
        .up_tip = tr("<p><h3>Move Up</h3>Shuffle UP selected CAN messages</p>"),
        .down_tip = tr("<p><h3>Move Down</h3>Shuffle DOWN selected CAN messages</p>"),
    };
}

ZelCanSend::ZelCanSend(QWidget* parent)
    : ZelActionWindow(window_type, parent, table_layout()),
      signal_dock_(new ZelSignalTableDock(this, "can_send_signal_table", true))
{
    set_help_id("CanSendWindow");
    set_editors();
    create_signal_table();
    toolbar().add_separator();
    create_standard_buttons();
}

ZelCanSend::~ZelCanSend()
{
    // An editor of the signal table commits when it loses the focus, which it does while the window is taken apart.
    signal_dock_->table().disconnect(this);
    signal_dock_->disconnect(this);
}

void ZelCanSend::set_editors()
{
    set_editor<SendRow>(SendRow::id_column, make_identifier_editor,
                        [](SendRow& row, const QComboBox& editor) { row.set_identifier(editor.currentText()); });
    set_editor<SendRow>(SendRow::dlc_column, make_length_editor, [](SendRow& row, const QComboBox& editor) {
        if (editor.currentIndex() >= 0)
            row.set_length(editor.currentText().toInt());
    });
    set_editor<SendRow>(SendRow::data_column, make_data_editor,
                        [](SendRow& row, const QLineEdit& editor) { row.set_data(editor.text()); });
    set_editor<SendRow>(
        SendRow::key_column, [](const SendRow& row, QWidget* parent) { return new ZelSelectKey(parent, row.key()); },
        [](SendRow& row, const ZelSelectKey& editor) { row.set_key(editor.key()); });

    const auto set_number_editor = [this](int column, void (CanSendMessage::*set)(uint32_t)) {
        set_editor<SendRow>(
            column,
            [column](const SendRow& row, QWidget* parent) { return make_number_editor(row.text(column), parent); },
            [set](SendRow& row, const QLineEdit& editor) { (row.message().*set)(editor.text().toUInt()); });
    };
    set_number_editor(SendRow::rate_column, &CanSendMessage::set_rate);
    set_number_editor(SendRow::count_column, &CanSendMessage::set_count_limit);
}

void ZelCanSend::create_signal_table()
{
    add_bottom_dock(signal_dock_);
    signal_dock_->set_owner_caption(caption());

    toolbar().add_separator();
    QToolButton* button = toolbar().add_toggle(
        "signal_table",
        tr("<p><h3>Activate CAN Signal Table</h3><i>CAN Signal Table</i> displays all signals included in a CAN "
           "message in a special table.</p><p>To activate this function a <i>CAN database</i> must be associated with "
           "the CAN channel.</p>"),
        signal_dock_, &QWidget::setVisible);

    connect(signal_dock_, &ZelSignalTableDock::switched, button, &QToolButton::setChecked);
    connect(signal_dock_, &ZelSignalTableDock::switched, this, &ZelCanSend::update_signal_table);
    connect(signal_dock_, &ZelSignalTableDock::switched, this, &ZelCanSend::configuration_changed);
    connect(this, &ZelCanSend::current_row_changed, this, &ZelCanSend::update_signal_table);
    connect(&signal_dock_->table(), &ZelCanSignalTable::can_data_changed, this,
            &ZelCanSend::data_from_signal_table_changed);
}

std::unique_ptr<ZelActionRow> ZelCanSend::create_row()
{
    auto row = std::make_unique<SendRow>();
    connect(row.get(), &SendRow::key_pressed, this, [this, &pressed = *row] { gui_send(pressed); });
    connect(&row->message(), &CanSendMessage::signal_data_changed, this, &ZelCanSend::message_data_changed);
    return row;
}

void ZelCanSend::add_message()
{
    ZelSignalIf* first_can = ZelSignalIf::find_by_type("CAN");
    std::unique_ptr<ZelActionRow> row = create_row();
    row->set_channel(dynamic_cast<ZelCanIf*>(first_can ? first_can : ZelSignalIf::find_by_type("LIN")));
    append_row(std::move(row));
}

void ZelCanSend::setCaption(const QString& text)
{
    ZelActionWindow::setCaption(text);
    signal_dock_->set_owner_caption(text);
}

void ZelCanSend::write_configuration(PnxConfig& config)
{
    signal_dock_->write_configuration(write_table_configuration(config));
}

void ZelCanSend::read_configuration(const PnxConfigGroup& group)
{
    ZelActionWindow::read_configuration(group);
    signal_dock_->read_configuration(group);
}

void ZelCanSend::database_reload_start(const QString& /*interface_name*/)
{
    table().end_edit();
    show_signals_of(nullptr);
}

void ZelCanSend::database_reload_finished(const QString& interface_name)
{
    const ZelCanIf* reloaded = ZelCanIf::find_can_interface(interface_name);
    for (int index = 0; index < row_count(); ++index) {
        if (auto& row = row_at<SendRow>(index); row.job().channel() == reloaded)
            row.databases_reloaded();
    }
    show_rows();
}

// One pass takes the changes of all rows, so the signals of the others find nothing left to show.
void ZelCanSend::message_data_changed()
{
    for (int index = 0; index < row_count(); ++index) {
        auto& row = row_at<SendRow>(index);
        if (!row.message().take_data_change())
            continue;
        show_row(index);
        if (&row == signal_row_)
            update_signal_table();
    }
}

void ZelCanSend::update_signal_table()
{
    const int current = table().currentRow();
    SendRow* row = current >= 0 && !signal_dock_->isHidden() ? &row_at<SendRow>(current) : nullptr;
    const bool has_data = row && !row->message().frame().has_flag(CANMSG_FLAG_REMOTE);
    show_signals_of(has_data ? row : nullptr);
}

void ZelCanSend::show_signals_of(SendRow* row)
{
    ZelCanSignalTable& signal_table = signal_dock_->table();
    if (row != signal_row_)
        signal_table.end_edit(); // what is being typed belongs to the row before
    signal_row_ = row;

    signal_table.set_candb_cluster(row ? row->databases() : nullptr);
    if (row) {
        const CanFrame frame = row->message().frame();
        signal_table.set_can_data(&frame, row->database_key());
    } else {
        signal_table.set_can_data(nullptr);
    }
}

void ZelCanSend::data_from_signal_table_changed(const CanFrame& frame, const CANdbSignal& signal)
{
    for (int index = 0; index < row_count(); ++index) {
        if (auto& row = row_at<SendRow>(index); &row == signal_row_) {
            row.set_signal(signal, frame);
            show_row(index);
            emit configuration_changed();
        }
    }
}

void register_send_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "CanSend"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "CAN Send Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Send CAN Messages"),
        .icon = ":/icons/window_send.svg",
        .factory = make_data_window<ZelCanSend>,
    });
}
