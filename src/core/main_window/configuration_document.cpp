/*
 * Carries a measurement configuration between a file and the main window. Loading and starting
 * anew share one path: offer to save, empty the main window through discard_contents(), then fill
 * it again. Reading works in file order, and saving writes the sections in the order that reading
 * relies on: defaults, message window, interfaces, data windows. The file name also decides the
 * process's current directory, so it is set before contents are read or written. The modified flag
 * controls whether the user is asked, and setting it is what announces changes of name and
 * directory.
 */
#include "core/main_window/configuration_document.h"

#include "base/recent_list.h"
#include "config/config.h"
#include "core/data_window/data_window.h"
#include "core/data_window/data_window_type.h"
#include "core/main_window/data_window_set.h"
#include "core/main_window/interface_set.h"
#include "core/main_window/main_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/workspace_stack.h"
#include "core/packets/rt_log.h"
#include "interfaces/signal_if.h"
#include "interfaces/triggers/trigger_cond.h"
#include "interfaces/triggers/trigger_list.h"
#include "widgets/prompts.h"

#include <new>
#include <system_error>

namespace {

constexpr char defaults_section[] = "defaults";
constexpr char triggers_key[] = "triggers";

} // namespace

// Asks the main window for its workspaces at once, so these must exist before the document is
// made.
ZelConfigurationDocument::ZelConfigurationDocument(ZelMain& main, ZelRecentList& recent)
    : main_(main), recent_(recent), geometry_(main, main.workspaces().pages()), descriptions_(main)
{
}

// Emits even when the flag keeps its value. set_file_name() and start_new() change the name
// without a signal of their own and rely on this call to follow.
void ZelConfigurationDocument::set_modified(bool modified)
{
    modified_ = modified;
    emit state_changed();
}

void ZelConfigurationDocument::load(QString name)
{
    if (!offer_to_save(tr("Configuration has changed!\nDo you want to save before loading new configuration ?")))
        return;
    if (name.isEmpty())
        name = pick_file_to_open(&main_, tr("Select Configuration File"), file_name_, file_filter());
    if (name.isEmpty())
        return;

    // Made absolute while the current directory is still the old one; apply() moves it to the
    // directory of the new file.
    PnxConfig config(QFileInfo(name).absoluteFilePath());
    // The file is read completely before anything is discarded, so an unreadable one leaves the
    // present configuration as it is.
    if (config.read() != 0) {
        const QString failure = tr("Unable to open file '%1' for reading !").arg(name) + '\n' + config.read_error();
        if (main_.is_remote_controlled())
            main_.log_message_error(failure + '\n');
        else
            show_critical(&main_, tr("Error"), failure);
        return;
    }
    // A data window can still refuse to close here, and then the old configuration stays with its
    // name.
    if (!discard_contents())
        return;
    recent_.add(config.filename());
    apply(config);
}

void ZelConfigurationDocument::start_new()
{
    if (!offer_to_save(tr("Configuration has changed!\nDo you want to save before creating an empty configuration ?")))
        return;
    if (!discard_contents())
        return;
    // In a working directory /work this gives /work/default.zel. The name is not empty, so save()
    // writes there without going through save_as().
    file_name_ = working_directory_.absoluteFilePath(QString("default") + extension);
    main_.windows().open_default_windows();
    set_modified(false);
}

// True only when the file has been written. After a failed write the modified flag stays as it
// was, so a changed configuration is offered for saving again.
bool ZelConfigurationDocument::save()
{
    if (file_name_.isEmpty())
        return save_as();
    recent_.add(file_name_);

    // Starts empty instead of from the file on disk, so only what the program writes below
    // survives; sections it did not recognise while loading are gone.
    PnxConfig config(file_name_);
    write_defaults(*config.add_group(defaults_section));
    main_.message_window().log().write_configuration(config);
    // Interfaces go before windows, because read_sections() reloads the System interface at the
    // first other section that follows them.
    ZelSignalIf::write_all_configurations(config);
    main_.windows().write_configuration(config);

    if (config.write() != 0) {
        show_warning(&main_, tr("Warning"),
                     tr("I couldn't write the configuration file '%1'. Is it write protected ?\n"
                        "Use \"Save As...\" on the File menu to save it somewhere else.")
                         .arg(file_name_));
        return false;
    }
    set_modified(false);
    return true;
}

bool ZelConfigurationDocument::save_as()
{
    // The question about overwriting comes from here, as only the name with its extension tells.
    QString name = user_prompts()
                       .pick_files(&main_, {.mode = FilePrompt::Mode::save_file,
                                            .title = tr("Save Config File As"),
                                            .start_path = file_name_,
                                            .filter = file_filter(),
                                            .confirm_overwrite = false})
                       .value(0);
    // An empty name means that nothing was picked; neither the file name nor the modified flag has
    // changed yet.
    if (name.isEmpty())
        return false;
    // "bench" becomes "bench.zel", while "bench.ZEL" stays as typed. The check for an existing
    // file has to follow, since the user may have typed "bench" with a "bench.zel" already there.
    if (!name.endsWith(extension, Qt::CaseInsensitive))
        name += extension;
    if (QFileInfo::exists(name) && !confirm_overwrite(name))
        return false;

    // Must precede save(): it moves the file paths of interfaces, descriptions and windows over to
    // the new directory, and save() then writes them in that form.
    set_file_name(name);
    // No file of the new name holds the configuration until the save has worked.
    set_modified(true);
    return save();
}

bool ZelConfigurationDocument::query_save_changes()
{
    return offer_to_save(tr("Configuration has changed!\nDo you want to save ?"));
}

// True when the caller may go on: nothing has changed, the user declined to save, or the save
// succeeded. Cancel stops the caller, and so does a "YES" whose save fails or is abandoned in
// save_as(), so changes are not lost by accident.
bool ZelConfigurationDocument::offer_to_save(const QString& question)
{
    // The answer is compared as a position in the button list, so these must keep the order of the
    // buttons below: 0 for "YES", 1 for "No", 2 for "Cancel".
    enum Button { yes, no, cancel };
    if (!modified_)
        return true;
    const int answer = user_prompts().ask(&main_, {.icon = MessagePrompt::Icon::warning,
                                                   .title = tr("Warning"),
                                                   .text = question,
                                                   .buttons = {tr("YES"), tr("No"), tr("Cancel")},
                                                   .default_button = cancel});
    return answer == no || (answer == yes && save());
}

bool ZelConfigurationDocument::confirm_overwrite(const QString& file_name)
{
    // Again in the order of the buttons.
    enum Button { ok, cancel };
    const QString question = tr("File '%1' already exists.\nDo you want to overwrite it ?").arg(file_name);
    return user_prompts().ask(&main_, {.icon = MessagePrompt::Icon::warning,
                                       .title = tr("Warning"),
                                       .text = question,
                                       .buttons = {tr("OK"), tr("Cancel")},
                                       .default_button = cancel}) == ok;
}

QString ZelConfigurationDocument::file_filter() const
{
    return tr("Config files (*.%1);;All files (*)").arg("zel");
}

// Windows come first because only they can refuse; on false, interfaces, triggers and descriptions
// are untouched. The file name and the modified flag are left to the caller.
bool ZelConfigurationDocument::discard_contents()
{
    if (!main_.windows().close_all_windows())
        return false;
    main_.interfaces().clear();
    global_trigger_cond_list().clear();
    global_trigger_list().clear();
    // An empty list drops both the file names and the workspace read from them.
    descriptions_.load({});
    return true;
}

// Emits nothing itself; both callers, save_as() and apply(), call set_modified() later. An empty
// name is ignored.
void ZelConfigurationDocument::set_file_name(const QString& file_name)
{
    if (file_name.isEmpty())
        return;
    const QFileInfo file(file_name);
    // Resolved before the directory changes, since a relative name would mean another file
    // afterwards.
    file_name_ = file.absoluteFilePath();
    change_working_directory(file.absoluteDir());
}

// Stored paths are rebased only after the process has really moved. If the directory cannot be
// entered, working_directory_ and the paths stay as they were and still fit each other.
void ZelConfigurationDocument::change_working_directory(const QDir& directory)
{
    const QString old_path = working_directory_.absolutePath();
    const QString new_path = directory.absolutePath();
    // setCurrent() is tried first even for an unchanged path, which brings the process back if its
    // current directory has been moved elsewhere.
    if (!QDir::setCurrent(new_path) || new_path == old_path)
        return;
    working_directory_ = directory;
    for (ZelSignalIf* interface : ZelSignalIf::interfaces())
        interface->rebase_file_paths(old_path, new_path);
    descriptions_.rebase_file_paths(old_path, new_path);
    for (ZelDataWindow* window : ZelDataWindow::windows())
        window->rebase_file_paths(old_path, new_path);
}

// A configuration without "defaults" is still built in full; the result only tells that the
// section was absent.
bool ZelConfigurationDocument::apply(const PnxConfig& config)
{
    const PnxConfigGroup* stored_defaults = config.get_group(defaults_section);
    const QString loading = tr("Loading config file \"%1\" ...").arg(config.filename());
    main_.log_message_info(loading + (stored_defaults ? "" : tr("can not find it - using built-in defaults.")) + '\n');
    // Comes before any reading, so that relative names in the file are resolved against the file's
    // own directory.
    set_file_name(config.filename());

    // An empty group sends the readers through the same code with their fallback values, so no
    // second path for missing defaults is needed.
    const PnxConfigGroup no_defaults;
    read_defaults(stored_defaults ? *stored_defaults : no_defaults);
    main_.message_window().log().read_configuration(config);
    read_sections(config);
    // Waits until all sections are read, when the windows of the current workspace exist. The
    // System interface is then reloaded once more, to see the final set of variables and windows.
    main_.windows().restore_window_states();
    main_.interfaces().reload_system_interface();
    // Last, so that a flag set while building is cleared and the signal reports the finished
    // state.
    set_modified(false);
    return stored_defaults != nullptr;
}

void ZelConfigurationDocument::read_defaults(const PnxConfigGroup& defaults)
{
    geometry_.read_configuration(defaults);
    // Without this group both trigger lists keep what they hold, which is nothing after
    // discard_contents().
    if (const PnxConfigGroup* triggers = defaults.get_group(triggers_key)) {
        global_trigger_list().read_configuration(*triggers);
        global_trigger_cond_list().read_configuration(*triggers);
    }
    descriptions_.read_configuration(defaults);
    main_.workspaces().read_configuration(defaults);
}

// Goes through the sections in file order. Those beyond a limit are counted and skipped, and later
// ones of the other kind still load.
void ZelConfigurationDocument::read_sections(const PnxConfig& config)
{
    // Windows name the System interface's signals, which exist once it has seen the other interfaces' variables.
    bool system_reloaded = false;
    SectionRefusals refused;
    for (const PnxConfigEntry& entry : config.entries()) {
        const PnxConfigGroup* section = entry.value.to_group();
        const QString name = QString::fromStdString(entry.name);
        if (!section)
            continue;
        const bool is_interface = ZelSignalIfRegistry::global().find(name) != nullptr;
        const bool is_window = DataWindowType::find(name) != nullptr;
        if (is_window && ZelDataWindow::windows().size() >= ZelDataWindow::most_windows) {
            ++refused.windows;
            continue;
        }
        if (is_interface && main_.interfaces().is_full()) {
            ++refused.interfaces;
            continue;
        }
        // Fires once, at the first section that is no interface after at least one interface
        // exists. With "defaults", "rt_log", two interfaces and a window, the first two pass
        // because there are no interfaces yet, and the reload happens just before the window
        // opens.
        if (!is_interface && !system_reloaded && !ZelSignalIf::interfaces().empty()) {
            main_.interfaces().reload_system_interface();
            system_reloaded = true;
        }
        // Ends only the loop: what has been built stays, refusals are still reported, and apply()
        // carries on.
        if (!read_section(name, *section))
            break;
        if (!is_interface && !is_window && !is_own_section(name))
            main_.log_message_warning(
                tr("Section '%1' belongs to no interface or window of this program; saving the configuration drops "
                   "it.\n")
                    .arg(name));
    }
    report(refused);
}

// Tries the name as a window first and then as an interface. A name that is neither creates
// nothing and still gives true, so the caller goes on and warns about it.
bool ZelConfigurationDocument::read_section(const QString& name, const PnxConfigGroup& section)
{
    // The system may run out of memory, threads or descriptors for what a file asks.
    try {
        if (!open_data_window(name, &section))
            main_.interfaces().create(name, &section);
        return true;
    } catch (const std::bad_alloc&) {
        main_.log_message_error(
            tr("Out of memory at section '%1': the rest of the configuration is not loaded.\n").arg(name));
    } catch (const std::system_error& error) {
        // Both texts go into a single arg() call; with two calls, a "%2" within the section name
        // would be replaced as well.
        main_.log_message_error(tr("At section '%1' the system refused: %2. The rest of the configuration is not "
                                   "loaded.\n")
                                    .arg(name, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

// One message for each kind with its total, however many sections were left out.
void ZelConfigurationDocument::report(const SectionRefusals& refused) const
{
    if (refused.windows > 0)
        main_.log_message_error(tr("Zel opens at most %1 windows: %2 more window sections of the configuration were "
                                   "left out.\n")
                                    .arg(ZelDataWindow::most_windows)
                                    .arg(refused.windows));
    if (refused.interfaces > 0)
        main_.log_message_error(tr("Zel serves at most %1 interfaces: %2 more interface sections of the configuration "
                                   "were left out.\n")
                                    .arg(ZelInterfaceSet::most_interfaces)
                                    .arg(refused.interfaces));
}

bool ZelConfigurationDocument::is_own_section(const QString& name) const
{
    return name == defaults_section || name == main_.message_window().log().objectName();
}

// Counterpart of read_defaults(): both trigger lists share one group, and a key or group changed
// here must change there too.
void ZelConfigurationDocument::write_defaults(PnxConfigGroup& defaults) const
{
    geometry_.write_configuration(defaults);
    PnxConfigGroup& triggers = *defaults.add_group(triggers_key);
    global_trigger_list().write_configuration(triggers);
    global_trigger_cond_list().write_configuration(triggers);
    descriptions_.write_configuration(defaults);
    main_.workspaces().write_configuration(defaults);
}
