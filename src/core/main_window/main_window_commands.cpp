// ZelMain: the commands behind the menus, but for those of the measurement.

#include "core/main_window/main_window.h"

#include "base/paths.h"
#include "base/recent_list.h"
#include "can/dialogs/dialog_hardware_settings.h"
#include "config/config.h"
#include "core/application/dialog_describe_config.h"
#include "core/application/dialog_options.h"
#include "core/application/service.h"
#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/window_placement.h"
#include "core/main_window/configuration_document.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/dialog_global_description_files.h"
#include "core/main_window/interface_set.h"
#include "core/main_window/main_tool_bar.h"
#include "core/main_window/menu_ids.h"
#include "core/main_window/message_window.h"
#include "core/main_window/version.h"
#include "core/main_window/workspace_stack.h"
#include "interfaces/dialogs/dialog_module_list.h"
#include "interfaces/dialogs/triggers/dialog_trigger_settings.h"
#include "interfaces/signal_if.h"
#include "platform/desktop.h"
#include "platform/system_info.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

#include <QDateTime>
#include <QFile>

// Gives the document's own name for the file, so there is no second copy here to keep in step.
QString ZelMain::get_configuration_filename() const
{
    return document_->file_name();
}

// Does nothing while a measurement runs, as `while_idle` then drops the edit without a message.
// The same holds for the other commands here that pass their work to it.
void ZelMain::new_configuration()
{
    while_idle([this] { document_->start_new(); });
}

void ZelMain::load_configuration(const QString& file_name)
{
    // Capturing by reference is enough, because `while_idle` calls the edit before it returns or
    // not at all.
    while_idle([&] { document_->load(file_name); });
}

void ZelMain::reopen_config(int position)
{
    load_configuration(document_->recent_files().at(position));
}

bool ZelMain::save_configuration()
{
    // Stays false when a measurement runs, since the lambda is then not called. A caller cannot
    // tell this from a save that `save()` itself reports as not done, and has to treat both as
    // unsaved.
    bool saved = false;
    while_idle([&] { saved = document_->save(); });
    return saved;
}

bool ZelMain::save_configuration_as()
{
    bool saved = false;
    while_idle([&] { saved = document_->save_as(); });
    return saved;
}

void ZelMain::configuration_changed()
{
    // Only raises the modified flag. The commands call it after an edit that took effect, and the
    // module list dialog calls it through its signal.
    document_->set_modified(true);
}

void ZelMain::describe_config()
{
    // The report is put together once, before the dialog opens, and does not follow later changes.
    // It changes nothing, so it does without `while_idle` and also works during a measurement.
    QString html = tr("<h1>Configuration</h1>") + "<p>" + QDateTime::currentDateTime().toString() + "</p>" +
                   tr("<h2>Interfaces</h2>");
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        // A new string for each interface, as `describe_html` hands its result back through the
        // argument.
        QString description;
        interface->describe_html(description);
        html += description;
    }
    html += tr("<hr><h2>Active Windows</h2>");
    for (const ZelDataWindow* window : ZelDataWindow::windows())
        html += window->describe();

    DialogDescribeConfig dialog(this);
    dialog.set_text(html + "<hr>");
    run_dialog(dialog);
}

// Every interface and window has its menu entry.
static_assert(ZelInterfaceSet::most_interfaces <= MenuIdRange::size &&
              ZelDataWindow::most_windows <= MenuIdRange::size);

// The id alone decides between creating and configuring. With the ranges of `menu_id`, 2001 is
// position 1 among the types and creates an interface, while 1000 is position 0 among the existing
// interfaces and configures that one. An id that lies in neither range, or past the end of its
// list, does nothing.
void ZelMain::show_config_dialog(int id)
{
    while_idle([&] {
        const auto& types = ZelSignalIfRegistry::global().types();
        if (const auto type = menu_id::interface_types.position(id, types.size())) {
            if (interfaces_->is_full())
                log_message_warning(
                    tr("Zel serves at most %1 interfaces: delete one first.\n").arg(ZelInterfaceSet::most_interfaces));
            if (ZelSignalIf* interface = interfaces_->create(types[*type].name, nullptr)) {
                // The channel is resolved before `configure` runs, so that the settings start from
                // an interface which has been through that step.
                interface->resolve_channel();
                interface->configure();
            }
            configuration_changed();
        } else if (const auto position = menu_id::interfaces.position(id, ZelSignalIf::interfaces().size())) {
            // An existing interface marks the configuration as changed only if `configure` returns
            // true.
            if (ZelSignalIf::interfaces()[*position]->configure())
                configuration_changed();
        }
    });
}

// Makes one CAN interface without calling `configure`. Unlike `show_config_dialog` it does not
// mark the configuration as changed, so the defaults do not count as an edit from here.
void ZelMain::create_default_interfaces()
{
    if (ZelSignalIf* interface = interfaces_->create("CAN", nullptr))
        interface->resolve_channel();
}

void ZelMain::show_module_list()
{
    // The dialog's signal is wired straight to `show_config_dialog`, which reads the id as a menu
    // id. If the two first ids differed, a type chosen in the dialog would be taken for another
    // one or for none.
    static_assert(ZelDialogModuleList::first_type_id == menu_id::interface_types.first);
    // The dialog stays open inside this edit, and its signals lead to `show_config_dialog`, which
    // calls `while_idle` again. That nested call runs at once, and a start requested meanwhile
    // waits until this outer dialog has closed.
    while_idle([this] {
        ZelDialogModuleList dialog(this);
        connect(&dialog, &ZelDialogModuleList::configuration_changed, this, &ZelMain::configuration_changed);
        connect(&dialog, &ZelDialogModuleList::show_config_dialog, this, &ZelMain::show_config_dialog);
        // The dialog only names the interface. The removal is left to the interface set, which
        // also creates them.
        connect(&dialog, &ZelDialogModuleList::deletion_requested, this,
                [this](const ZelSignalIf* interface) { interfaces_->remove(*interface); });
        run_dialog(dialog);
    });
}

void ZelMain::show_trigger_settings()
{
    while_idle([this] {
        // The dialog works on the global trigger list itself, not on a list that belongs to this
        // window. Only an accepted dialog marks the configuration as changed.
        ZelDialogTriggerSettings dialog(global_trigger_cond_list(), this);
        if (run_dialog(dialog))
            configuration_changed();
    });
}

void ZelMain::show_hardware_settings()
{
    while_idle([this] { run_hardware_settings(this); });
}

void ZelMain::show_global_description_files()
{
    while_idle([this] {
        // A reference to the document's own object, so the comparison below sees the files in use
        // and `load` replaces them in place.
        ZelGlobalDescriptions& descriptions = document_->descriptions();
        ZelDialogGlobalDescriptionFiles dialog(this, descriptions.files());
        // Accepting the dialog with the same list neither marks the configuration as changed nor
        // loads the files again.
        if (run_dialog(dialog) && dialog.files() != descriptions.files()) {
            configuration_changed();
            descriptions.load(dialog.files());
        }
    });
}

// Returns null while a measurement runs and when the limit is reached, so callers have to check
// the result. It tests `is_running` directly, because it has a window to return.
ZelDataWindow* ZelMain::create_data_window(const QString& type_name, const PnxConfigGroup* group)
{
    if (is_running())
        return nullptr;
    // The limit keeps each window's position inside `MenuIdRange`, as the static assertion above
    // demands. With `>=`, the last window allowed is the one that brings the count up to
    // `most_windows`.
    if (ZelDataWindow::windows().size() >= ZelDataWindow::most_windows) {
        log_message_warning(tr("Zel opens at most %1 windows: close one first.\n").arg(ZelDataWindow::most_windows));
        return nullptr;
    }
    return open_data_window(type_name, group);
}

// With the ranges of `menu_id`, 3002 creates a window of the third type, if there are that many.
// Any other id is looked up among the open windows.
ZelDataWindow* ZelMain::create_data_window(int id)
{
    if (const auto type = menu_id::window_types.position(id, DataWindowType::types().size()))
        return create_data_window(DataWindowType::types()[*type].name, nullptr);
    if (ZelDataWindow* window = ZelDataWindowSet::window_by_menu_id(id))
        window->placement().activate();
    // Raising a window also gives null, so a result other than null means that a window was
    // created.
    return nullptr;
}

void ZelMain::minimize_data_window(int id)
{
    // This id, 1, lies below the ranges, which start at 1000, so it cannot be mistaken for a
    // window's entry.
    if (id == menu_id::message_window)
        message_window_->setVisible(!message_window_->isVisible());
    else if (ZelDataWindow* window = ZelDataWindowSet::window_by_menu_id(id))
        ZelDataWindowSet::toggle(*window);
}

void ZelMain::standard_layout()
{
    windows_->standard_layout();
}

void ZelMain::create_new_workspace()
{
    while_idle([this] {
        workspaces_->create(workspaces_->unused_label());
        configuration_changed();
    });
}

void ZelMain::rename_workspace(int id)
{
    // The configuration counts as changed only if the stack reports that the name was changed.
    if (workspaces_->rename(id))
        configuration_changed();
}

void ZelMain::rename_current_workspace()
{
    rename_workspace(current_workspace_id());
}

void ZelMain::delete_current_workspace()
{
    while_idle([this] {
        // The window set does this rather than the workspace stack, and its result tells whether
        // anything was deleted.
        if (windows_->delete_current_workspace())
            configuration_changed();
    });
}

void ZelMain::display_options_dialog()
{
    ZelDialogOptions dialog(this);
    // These are preferences of the program, so the configuration is not marked as changed. The
    // tool bar reads them again at once, without a restart.
    if (run_dialog(dialog))
        tool_bar_->apply_preferences();
}

void ZelMain::service_install()
{
    // The service is given the name of the file that is open now. Saving under another name later
    // does not pass the new name on from here.
    if (!service_.install(get_configuration_filename()))
        log_message_error(tr("Unable to install the service.") + '\n');
}

void ZelMain::service_remove()
{
    if (!service_.uninstall())
        log_message_error(tr("Unable to remove the service.") + '\n');
}

void ZelMain::service_start()
{
    // Starting is a resume request and `service_stop` sends a pause, so neither command installs
    // or removes anything.
    if (!service_.send_resume())
        log_message_error(tr("Unable to start the service.") + '\n');
}

void ZelMain::service_stop()
{
    if (!service_.send_pause())
        log_message_error(tr("Unable to stop the service.") + '\n');
}

void ZelMain::help_contents()
{
    request_help({});
}

void ZelMain::register_file_extension()
{
    QFile icon(":/icons/zel.svg");
    // If the icon cannot be opened, its data stay empty and the association is registered all the
    // same.
    const platform::FileAssociation association{.extension = ZelConfigurationDocument::extension,
                                                .type_name = "Zel",
                                                .program = platform::program_path(),
                                                .svg_icon = icon.open(QFile::ReadOnly) ? icon.readAll() : QByteArray()};
    pnx_debug("RegisterFileExtension: ext=%s, app=%s, exe=%s, exe_name=%s", qUtf8Printable(association.extension),
              qUtf8Printable(association.type_name), qUtf8Printable(application_directory()),
              qUtf8Printable(association.program));
    const int result = platform::register_file_extension(association);
    pnx_debug("register_file_extension() -> %d", result);
    // Zero means success; any other result is reported in the message window and in the debug
    // output above.
    if (result != 0)
        log_message_error(tr("Unable to register the file extension '%1'.").arg(association.extension) + '\n');
}

void ZelMain::info()
{
    const QString text = "<p><font size=\"+2\"><b>Zel/CAN</b></font> - " + zel_version::text() + "</p>" +
                         tr("<p><font size=\"+1\">Analyser for CAN and LIN networks</font></p>"
                            "<p>Made by the Zel team,<br>for people who develop and test networked ECUs.</p>"
                            "<p>This program uses the Qwt library.</p>");
    // The text is markup, so `rich_text` has to be set for the tags to take effect.
    user_prompts().ask(this, {.icon = MessagePrompt::Icon::information,
                              .title = tr("Info"),
                              .text = text,
                              .buttons = {},
                              .rich_text = true});
}
