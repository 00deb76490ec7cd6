#include "windows/panel/context_menu.h"

#include "base/paths.h"
#include "widgets/prompts.h"
#include "windows/panel/canvas.h"
#include "windows/panel/editor.h"
#include "windows/panel/item_type.h"
#include "windows/panel/panel.h"
#include "windows/panel/stored_property.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>

namespace {

class ContextMenu {
    Q_DECLARE_TR_FUNCTIONS(ZelPanelWindow)

public:
    ContextMenu(ZelPanel& panel, QPoint insert_point) : panel_(panel), editor_(panel.editor())
    {
        add(tr("Window Properties"), !panel_.is_running(), [this] { panel_.open_properties_dialog(); });
        panel_.add_workspace_action(menu);
        menu.addSeparator();
        add_item_commands(insert_point);
        menu.addSeparator();
        add_grid_commands();
        menu.addSeparator();
        add_appearance_commands();
        add_switch(tr("Startup Hidden"), true, panel_.is_startup_hidden(), [this] {
            panel_.set_startup_hidden(!panel_.is_startup_hidden());
            emit panel_.configuration_changed();
        });
        menu.addSeparator();
        add_file_commands();
    }

    QMenu menu;

private:
    using Command = std::function<void()>;

    QAction* add(const QString& text, bool enabled, Command command)
    {
        QAction* action = menu.addAction(text, std::move(command));
        action->setEnabled(enabled);
        return action;
    }

    void add_switch(const QString& text, bool enabled, bool checked, Command command)
    {
        QAction* action = add(text, enabled, std::move(command));
        action->setCheckable(true);
        action->setChecked(checked);
    }

    bool can_edit_selection() const { return panel_.is_editable() && !editor_.selection().empty(); }

    void add_item_commands(QPoint insert_point)
    {
        add(tr("Item Properties"), editor_.selection().size() == 1,
            [this] { panel_.show_property_dialog_for_selected_item(); });
        add(tr("Deleted selected Item"), !editor_.selection().empty(), [this] { editor_.delete_selected_item(); });

        QMenu* insert = menu.addMenu(tr("Insert New Item"));
        insert->setEnabled(panel_.is_editable());
        const std::array groups{
            insert->addMenu(tr("Analog Signal Control (Input)")),
            insert->addMenu(tr("Analog Signal Display (Output)")),
            insert->addMenu(tr("Control")),
            insert->addMenu(tr("Static")),
            insert->addMenu(tr("Data")),
        };
        for (const ZelPanelItemType& type : panel_item_types()) {
            groups[static_cast<size_t>(type.group())]->addAction(type.title(), [this, &type, insert_point] {
                // A measurement may have started by itself while the menu was open.
                if (panel_.is_editable())
                    editor_.insert_new_item(type, insert_point);
            });
        }
    }

    void add_grid_commands()
    {
        add_switch(tr("Snap to Grid"), panel_.is_editable(), editor_.is_snapping(),
                   [this] { editor_.set_snapping(!editor_.is_snapping()); });
        add(tr("Align Items to Grid"), can_edit_selection() && editor_.is_snapping(),
            [this] { editor_.align_selected_items(); });
    }

    void add_appearance_commands()
    {
        const bool enabled = can_edit_selection();
        add(tr("Enable Selected Items"), enabled, [this] { enable_selection(true); });
        add(tr("Disable Selected Items"), enabled, [this] { enable_selection(false); });
        add(tr("Choose Font for Selected Items"), enabled, [this] {
            if (const auto font = user_prompts().pick_font(&panel_, QFont()))
                editor_.change_selected_widgets([&](QWidget& widget) { widget.setFont(*font); });
        });
        add(tr("Choose Color for Selected Items"), enabled, [this] {
            if (const auto color = user_prompts().pick_color(&panel_, Qt::black))
                editor_.change_selected_widgets([&](QWidget& widget) { set_foreground_color(widget, *color); });
        });
    }

    void enable_selection(bool enabled)
    {
        editor_.change_selected_widgets([&](QWidget& widget) { widget.setEnabled(enabled); });
    }

    void add_file_commands()
    {
        const bool editable = panel_.is_editable();
        const QString name = panel_.get_filename();
        add_switch(tr("Store Panel Setup in External File"), editable, !name.isEmpty(), [this] {
            if (panel_.get_filename().isEmpty())
                panel_.store_in_file();
            else
                panel_.clear_filename();
        });
        if (name.isEmpty())
            return;

        QFileInfo file(native_stored_path(name));
        const QString absolute = file.absoluteFilePath();
        add(tr("Make absolute path"), editable && name != absolute,
            [this, absolute] { panel_.set_filename(absolute); });
        const bool has_relative_form = make_relative_path(QDir::currentPath(), file) == 1;
        add(tr("Make relative path"), editable && has_relative_form,
            [this, relative = file.filePath()] { panel_.set_filename(relative); });
    }

    ZelPanel& panel_;
    ZelPanelEditor& editor_;
};

} // namespace

void run_panel_context_menu(ZelPanel& panel, const QPoint& screen_position)
{
    ContextMenu context(panel, panel.canvas().mapFromGlobal(screen_position));
    user_prompts().run_menu(context.menu, screen_position);
}
