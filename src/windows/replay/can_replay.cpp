#include "windows/replay/can_replay.h"

#include "can/can_if.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "interfaces/source_files.h"
#include "windows/action_table/row_editors.h"
#include "windows/replay/replay_file_dialog.h"
#include "windows/replay/replay_row.h"

#include <QValidator>

namespace {

constexpr char window_type[] = "CanReplay";
constexpr int default_timing_ms = 10;

/// A digit anywhere makes a text acceptable, so numbers can be typed but words cannot: those come from the list.
class TimingValidator final : public QValidator {
public:
    State validate(QString& text, int&) const override
    {
        const bool has_digit = std::ranges::any_of(std::as_const(text), [](QChar c) { return c >= '0' && c <= '9'; });
        return has_digit || text.contains(ReplayRow::timing_text(CanReplayFile::file_timing)) ? Acceptable : Invalid;
    }
};

QComboBox* make_timing_editor(const ReplayRow& row, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItem(ReplayRow::timing_text(CanReplayFile::file_timing));
    combo->addItem(ReplayRow::timing_text(CanReplayFile::one_message));
    allow_typing(*combo, new TimingValidator, row.text(ReplayRow::timing_column));
    return combo;
}

QComboBox* make_mode_editor(const ReplayRow& row, QWidget* parent)
{
    const QStringList modes{ReplayRow::mode_text(ReplayRow::endless), ReplayRow::mode_text(ReplayRow::one_shot)};
    return make_choice_editor(parent, modes, row.text(ReplayRow::mode_column));
}

} // namespace

ZelActionWindow::Layout ZelCanReplay::table_layout()
{
    std::vector<ZelActionColumn> columns{
        {.key = "channel2",
         .header = tr("Channel2"),
         .tip = tr("<p><h3>CAN Channel2</h3>Select the second CAN channel on which the message shall be sent.</p>"),
         .visible = false},
        {.key = "file",
         .header = tr("Name of Replay File"),
         .tip = tr("<p><h3>Name of Replay File</h3>The name of the file which should be replayed. Could be in ASCII or "
                   "MDF format.</p>"),
         .hideable = false},
        {.key = "timing",
         .header = tr("Timing [ms]"),
         .tip = tr("<p><h3>Timing</h3>Select the message rate which should be used to transmit the CAN messages.</p>"),
         .menu_title = tr("Timing"),
         .widest_text = ReplayRow::timing_text(CanReplayFile::one_message)},
        {.key = "mode",
         .header = tr("Mode"),
         .tip = tr("<p><h3>Replay Mode</h3>Action on end of file: Restart replay or Stop.</p>"),
         .widest_text = ReplayRow::mode_text(ReplayRow::one_shot)},
        {.key = "progress",
         .header = tr("Progress"),
         .tip = tr("<p><h3>Number of transmitted messages</h3>Counts the transmitted messages.</p>"),
         .alignment = Qt::AlignRight},
    };
    return {
        .columns = std::move(columns),
        .counter_column = ReplayRow::progress_column,
        .action_tip = tr("<p><h3>Action</h3>Button that triggers the Action, which is either transmission of one the "
                         "complete file or transmission of one messages.</p>"),
        .insert_tip = tr("<p><h3>Insert</h3>Insert new replay file</p>"),
        .delete_tip = tr("<p><h3>Delete</h3>Delete selected line</p>"),
        .up_tip = tr("<p><h3>Move Up</h3>Shuffle UP selected line</p>"),
        .down_tip = tr("<p><h3>Move Down</h3>Shuffle DOWN selected line</p>"),
    };
}

ZelCanReplay::ZelCanReplay(QWidget* parent) : ZelActionWindow(window_type, parent, table_layout())
{
    set_help_id("CanReplayWindow");
    set_editors();
    toolbar().add_separator();
    create_standard_buttons();
    table().setTextElideMode(Qt::ElideLeft); // the end of a path tells most
    connect(&table(), &ZelActionTable::cellDoubleClicked, this, &ZelCanReplay::double_clicked);
}

void ZelCanReplay::set_editors()
{
    using Row = ReplayRow;
    set_editor<Row>(
        Row::channel2_column,
        [](const Row& row, QWidget* parent) { return new InterfaceComboBox(parent, row.file().second_channel()); },
        [](Row& row, const InterfaceComboBox& editor) { row.file().set_second_channel(editor.interface()); });
    set_editor<Row>(Row::timing_column, make_timing_editor,
                    [](Row& row, const QComboBox& editor) { row.set_timing_text(editor.currentText()); });
    set_editor<Row>(Row::mode_column, make_mode_editor, [](Row& row, const QComboBox& editor) {
        row.set_mode(editor.currentText() == Row::mode_text(Row::endless) ? Row::endless : Row::one_shot);
    });
}

std::unique_ptr<ZelActionRow> ZelCanReplay::create_row()
{
    auto row = std::make_unique<ReplayRow>();
    connect(&row->file(), &CanReplayFile::info, this, &ZelCanReplay::info);
    connect(&row->file(), &CanReplayFile::error, this, &ZelCanReplay::error);
    return row;
}

void ZelCanReplay::add_message()
{
    const QString filename = pick_replay_file(this);
    if (filename.isEmpty())
        return;
    std::unique_ptr<ZelActionRow> created = create_row();
    auto& row = static_cast<ReplayRow&>(*created);
    row.set_channel(dynamic_cast<ZelCanIf*>(ZelSignalIf::find_by_type("CAN")));
    row.set_filename(filename);
    row.file().set_timing(default_timing_ms);
    row.set_mode(ReplayRow::endless);
    append_row(std::move(created));
}

void ZelCanReplay::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    for (int index = 0; index < row_count(); ++index) {
        auto& row = row_at<ReplayRow>(index);
        row.set_filename(rebase_path(row.text(ReplayRow::file_column), old_directory, new_directory));
    }
    show_rows();
}

void ZelCanReplay::double_clicked(int row, int column)
{
    if (column != ReplayRow::file_column)
        return;
    const QString filename = pick_replay_file(this, row_at<ReplayRow>(row).text(column));
    if (!filename.isEmpty())
        edit_row(row, [&] { row_at<ReplayRow>(row).set_filename(filename); });
}

void register_replay_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "CanReplay"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "CAN Replay Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Replay CAN Log Files"),
        .icon = ":/icons/window_replay.svg",
        .factory = make_data_window<ZelCanReplay>,
    });
}
