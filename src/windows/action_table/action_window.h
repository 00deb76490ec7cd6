#pragma once

#include "core/data_window/data_window.h"
#include "windows/action_table/action_row.h"
#include "windows/action_table/action_table.h"

/// The base of the send and replay windows: a list of rows, each with a channel, a comment, a trigger and a button
/// that sends, starts or stops. It adds, moves, deletes, shows and stores the rows.
///
/// A window type's constructor sets the editors of its own columns, adds its own tool buttons and calls
/// `create_standard_buttons`.
class ZelActionWindow : public ZelDataWindow {
    Q_OBJECT

public:
    struct Layout {
        std::vector<ZelActionColumn> columns; ///< those between Channel and Comment
        int counter_column = 0;               ///< shows how many frames the row has sent
        bool repeating_buttons = false;       ///< a button that sends one frame goes on while it is held down
        QString action_tip;
        QString insert_tip;
        QString delete_tip;
        QString up_tip;
        QString down_tip;
    };

    ZelActionWindow(const QString& type_name, QWidget* parent, Layout layout);
    ~ZelActionWindow() override;

    /// Appends a new row, for "Insert" and "Add Line".
    virtual void add_message() = 0;
    /// Does nothing for a row outside the table.
    void delete_message(int row);
    void delete_selected_messages();
    void shuffle_up() { shuffle(-1); }
    void shuffle_down() { shuffle(1); }

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void stop() override;
    void state_changed() override;
    void update_signals() override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

signals:
    /// Another row became the current one, or values in the rows changed.
    void current_row_changed();

protected:
    /// A row without a channel, to be read from a configuration.
    virtual std::unique_ptr<ZelActionRow> create_row() = 0;
    /// Writes all keys, and answers the group for further ones.
    PnxConfigGroup& write_table_configuration(PnxConfig& config);

    ZelActionTable& table() const { return *table_; }
    int row_count() const { return int(rows_.size()); }
    template <class Row>
    Row& row_at(int row) const
    {
        return static_cast<Row&>(*rows_[row]);
    }

    void append_row(std::unique_ptr<ZelActionRow> row);
    /// Brings the cells and the button up to date.
    void show_row(int row);
    void show_rows();
    /// Makes a change of the user's to a row, and shows and reports it.
    void edit_row(int row, const std::function<void()>& change);
    /// The row's action, after what is being typed has been applied.
    void gui_send(ZelActionRow& row);

    /// `create(row, parent)` makes the editor of a column, and `commit(row, editor)` hands its content to the row.
    template <class Row, class Create, class Commit>
    void set_editor(int column, Create create, Commit commit)
    {
        using Editor = std::remove_pointer_t<std::invoke_result_t<Create, const Row&, QWidget*>>;
        table_->set_editor(
            column, [this, create](int row, QWidget* parent) { return create(row_at<Row>(row), parent); },
            [this, commit](int row, const QWidget& editor) {
                edit_row(row, [&] { commit(row_at<Row>(row), static_cast<const Editor&>(editor)); });
            });
    }

private:
    void fill_toolbar(const Layout& layout);
    void set_common_editors();
    void connect_table();
    void follow_triggers();

    QStringList texts_of(int row) const;
    void show_activity(int row);
    void selection_changed();
    void delete_rows(const std::vector<int>& rows);
    void shuffle(int step);
    void replace_interface(const QString& interface_name, ZelCanIf* replacement);
    void show_context_menu(const QPoint& position);

    const int counter_column_;
    const bool repeating_buttons_;
    ZelActionTable* table_;
    QToolButton* delete_button_ = nullptr;
    QToolButton* up_button_ = nullptr;
    QToolButton* down_button_ = nullptr;
    std::vector<std::unique_ptr<ZelActionRow>> rows_;
};
