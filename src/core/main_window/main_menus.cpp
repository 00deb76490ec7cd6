#include "core/main_window/main_menus.h"

#include "base/recent_list.h"
#include "core/application/help_client.h"
#include "core/application/service.h"
#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "core/main_window/configuration_document.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/main_actions.h"
#include "core/main_window/main_window.h"
#include "core/main_window/menu_ids.h"
#include "core/main_window/message_window.h"
#include "core/main_window/workspace.h"
#include "core/main_window/workspace_stack.h"
#include "interfaces/signal_if.h"
#include "widgets/prompts.h"

#include <QMenu>
#include <QMenuBar>

ZelMainMenus::ZelMainMenus(ZelMain& main, const ZelMainActions& actions, ZelService& service, ZelHelpClient* help)
    : main_(main), actions_(actions), service_(service), help_(help)
{
    QMenuBar& bar = *main.menuBar();
    build_file_menu(*bar.addMenu(tr("&File")));
    settings_menu_ = built_on_opening(bar.addMenu(tr("&Settings")), &ZelMainMenus::build_settings_menu);
    built_on_opening(bar.addMenu(tr("&View")), &ZelMainMenus::build_view_menu);
    bar.addMenu(tr("&Measure"))->addActions({actions.compile, actions.start, actions.stop});
    built_on_opening(bar.addMenu(tr("&Window")), &ZelMainMenus::build_window_menu);
    bar.addMenu(tr("Works&pace"))
        ->addActions({actions.create_workspace, actions.rename_workspace, actions.delete_workspace});
    build_help_menu(*bar.addMenu(tr("&Help")));
}

void ZelMainMenus::show_state()
{
    for (QMenu* menu : {reopen_menu_, settings_menu_})
        menu->setEnabled(!main_.is_running());
}

void ZelMainMenus::display_workspace_context_menu(const QPoint& global_position)
{
    QMenu menu(&main_);
    ZelWorkspace& workspace = main_.workspaces().current();
    menu.addAction(tr("Tile"), &workspace, &QMdiArea::tileSubWindows);
    menu.addAction(tr("Cascade"), &workspace, &QMdiArea::cascadeSubWindows);
    menu.addAction(tr("Standard Layout"), &main_, &ZelMain::standard_layout);
    menu.addSeparator();

    const auto add_command = [&menu](const QString& text, QAction* command) {
        QAction* entry = menu.addAction(text);
        entry->setEnabled(command->isEnabled());
        // Queued, since the command may delete the workspace whose mouse event opened this menu.
        connect(entry, &QAction::triggered, command, &QAction::trigger, Qt::QueuedConnection);
    };
    add_command(tr("Create new Workspace"), actions_.create_workspace);
    add_command(tr("Rename current Workspace"), actions_.rename_workspace);
    add_command(tr("Delete current Workspace"), actions_.delete_workspace);
    menu.addSeparator();
    build_create_window_menu(*menu.addMenu(tr("Create Window")));
    user_prompts().run_menu(menu, global_position);
}

QMenu* ZelMainMenus::built_on_opening(QMenu* menu, Builder builder)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu, builder] {
        menu->clear();
        qDeleteAll(menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
        (this->*builder)(*menu);
    });
    return menu;
}

template <class Slot>
QAction* ZelMainMenus::add_entry(QMenu& menu, QString text, std::optional<int> id, Slot slot)
{
    QAction* entry = menu.addAction(text.replace('&', "&&"));
    if (!id) {
        entry->setEnabled(false);
        return entry;
    }
    connect(entry, &QAction::triggered, this, [this, id = *id, slot] { std::invoke(slot, main_, id); });
    entry->setData(*id);
    return entry;
}

void ZelMainMenus::build_file_menu(QMenu& menu)
{
    menu.addActions({actions_.new_configuration, actions_.open});
    reopen_menu_ = built_on_opening(menu.addMenu(tr("&Reopen...")), &ZelMainMenus::build_reopen_menu);
    menu.addSeparator();
    menu.addActions({actions_.save, actions_.save_as});
    menu.addSeparator();
    menu.addAction(actions_.exit);
}

void ZelMainMenus::build_reopen_menu(QMenu& menu)
{
    const ZelRecentList& recent = main_.document().recent_files();
    for (int position = 0; position < recent.count(); ++position)
        add_entry(menu, recent.at(position), position, &ZelMain::reopen_config);
}

void ZelMainMenus::build_settings_menu(QMenu& menu)
{
    menu.addAction(tr("&Preferences"), &main_, &ZelMain::display_options_dialog);
    menu.addAction(actions_.interface_list);
    menu.addAction(tr("Trigger Settings"), &main_, &ZelMain::show_trigger_settings);
    menu.addAction(tr("Hardware Settings"), &main_, &ZelMain::show_hardware_settings);
    menu.addAction(tr("Global Description Files"), &main_, &ZelMain::show_global_description_files);
    menu.addSeparator();
    build_service_menu(*menu.addMenu(tr("Service Control")));
    menu.addSeparator();
    add_interface_menus(menu);
}

void ZelMainMenus::build_service_menu(QMenu& menu)
{
    if (!service_.is_installed()) {
        QAction* install = menu.addAction(tr("Install Zel as Windows Service"), &main_, &ZelMain::service_install);
        install->setEnabled(!main_.get_configuration_filename().isEmpty());
        return;
    }
    menu.addAction(tr("Remove Zel from Windows Services"), &main_, &ZelMain::service_remove);
    if (service_.is_running())
        menu.addAction(tr("Stop Zel Service"), &main_, &ZelMain::service_stop);
    else
        menu.addAction(tr("Start Zel Service"), &main_, &ZelMain::service_start);
}

void ZelMainMenus::add_interface_menus(QMenu& menu)
{
    QMenu& create_menu = *menu.addMenu(tr("Create new Interface"));
    menu.addSeparator();

    const auto& types = ZelSignalIfRegistry::global().types();
    const auto& interfaces = ZelSignalIf::interfaces();
    for (size_t type = 0; type < types.size(); ++type) {
        const QString& name = types[type].name;
        add_entry(create_menu, name + ' ' + tr("Interface"), menu_id::interface_types.id(type),
                  &ZelMain::show_config_dialog);

        QMenu& type_menu = *menu.addMenu(name + ' ' + tr("Settings"));
        for (size_t position = 0; position < interfaces.size(); ++position) {
            if (interfaces[position]->type_name() == name) {
                add_entry(type_menu, interfaces[position]->display_name(), menu_id::interfaces.id(position),
                          &ZelMain::show_config_dialog);
            }
        }
        type_menu.setEnabled(!type_menu.isEmpty());
    }
}

void ZelMainMenus::build_view_menu(QMenu& menu)
{
    const auto add_toggle = [&](const QWidget& window, std::optional<int> id, bool shown) {
        QAction* entry = add_entry(menu, window.windowTitle(), id, &ZelMain::minimize_data_window);
        entry->setCheckable(true);
        entry->setChecked(shown);
    };
    add_toggle(main_.message_window(), menu_id::message_window, main_.message_window().isVisible());
    menu.addSeparator();
    for (const auto& [id, window] : main_.windows().reachable_windows())
        add_toggle(*window, id, ZelDataWindowSet::is_shown(*window));
}

void ZelMainMenus::build_window_menu(QMenu& menu)
{
    ZelWorkspace& workspace = main_.workspaces().current();
    menu.addAction(tr("&Tile"), &workspace, &QMdiArea::tileSubWindows);
    menu.addAction(tr("&Cascade"), &workspace, &QMdiArea::cascadeSubWindows);
    menu.addAction(tr("&Standard Layout"), &main_, &ZelMain::standard_layout);
    menu.addSeparator();
    build_create_window_menu(*menu.addMenu(tr("Create &Window")));
    menu.addSeparator();
    for (const auto& [id, window] : main_.windows().reachable_windows())
        add_entry(menu, window->windowTitle(), id, qOverload<int>(&ZelMain::create_data_window));
}

void ZelMainMenus::build_create_window_menu(QMenu& menu)
{
    size_t position = 0;
    for (const DataWindowType& type : DataWindowType::types()) {
        QAction* entry = add_entry(menu, translated_window_text(type.menu_text), menu_id::window_types.id(position++),
                                   qOverload<int>(&ZelMain::create_data_window));
        entry->setIcon(QIcon(type.icon));
        entry->setEnabled(entry->isEnabled() && !main_.is_running() && ZelDataWindowSet::is_user_creatable(type));
    }
}

void ZelMainMenus::build_help_menu(QMenu& menu)
{
    menu.addAction(tr("Register File Extension"), &main_, &ZelMain::register_file_extension);
    if (help_ && !help_->installed_languages().empty()) {
        menu.addSeparator();
        built_on_opening(menu.addMenu(tr("Language for Online Help")), &ZelMainMenus::build_language_menu);
    }
    menu.addAction(tr("&Contents"), &main_, &ZelMain::help_contents);
    menu.addAction(tr("&About..."), &main_, &ZelMain::info);
}

void ZelMainMenus::build_language_menu(QMenu& menu)
{
    for (const HelpLanguage& language : help_->installed_languages()) {
        QAction* entry =
            menu.addAction(language.menu_text, this, [this, id = language.id] { help_->set_language(id); });
        entry->setData(language.id);
        entry->setCheckable(true);
        entry->setChecked(language.id == help_->language());
    }
}
