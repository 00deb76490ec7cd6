// Where the panel's layout is kept: in its file, in an imported file, or in the configuration.

#include "base/paths.h"
#include "base/regular_file.h"
#include "base/relative_path.h"
#include "config/config_group.h"
#include "core/data_window/window_placement.h"
#include "core/sys_if.h"
#include "interfaces/source_files.h"
#include "platform/document_file.h"
#include "widgets/file_field.h"
#include "widgets/prompts.h"
#include "windows/panel/files/cnp_reader.h"
#include "windows/panel/files/config_codec.h"
#include "windows/panel/files/xml_reader.h"
#include "windows/panel/files/xml_writer.h"
#include "windows/panel/panel.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/stored_property.h"

#include <QFileInfo>

namespace {

constexpr auto extension = "ui";
// A name under this key tells the reader that the layout is in a file; without one the items are
// in the configuration group itself.
constexpr auto file_key = "panelfile";

/// A warning whose last button, "Cancel", is the default.
int ask(QWidget* parent, const QString& text, QStringList buttons)
{
    // Appended last, so the caller's buttons keep their indices: with "OK" alone, OK answers 0 and
    // Cancel 1.
    buttons.append(ZelPanel::tr("Cancel"));
    return user_prompts().ask(parent, {.icon = MessagePrompt::Icon::warning,
                                       .title = ZelPanel::tr("Warning"),
                                       .text = text,
                                       .buttons = buttons,
                                       .default_button = buttons.size() - 1});
}

bool may_overwrite(QWidget* parent, const QString& name)
{
    const QString question = ZelPanel::tr("File '%1' already exists.\nDo you want to overwrite it ?").arg(name);
    // The question appears only if the file exists; a new name passes without one.
    return !QFile::exists(native_stored_path(name)) || ask(parent, question, {ZelPanel::tr("OK")}) == 0;
}

} // namespace

void ZelPanel::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    // Either the items or the file name is written, never both. Changes not yet saved to the
    // panel's file therefore do not reach the configuration.
    if (filename_.isEmpty())
        write_panel_controls(group, describe_panel_items(*this));
    else
        group.write_string_twice(file_key, filename_);
}

void ZelPanel::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    // The counterpart of write_configuration. The result of reading the file is not needed here,
    // for a failure has already been reported to the user.
    if (const QString name = group.read_string(file_key); name.isEmpty())
        build_panel_items(*this, read_panel_controls(group));
    else
        read_panel_from_file(name);
}

void ZelPanel::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    // With a file, just its name is rebased, and the picture paths of the items are left alone.
    // Without one, those paths are part of the configuration and each must be moved. Empty paths
    // stay empty.
    if (!filename_.isEmpty()) {
        set_filename(rebase_path(filename_, old_directory, new_directory));
        return;
    }
    for (const auto& item : items_) {
        for (const char* property : {"pixmapFile", "pictureFile"}) {
            if (const QString path = stored_property(*item->widget(), property).toString(); !path.isEmpty())
                set_stored_property(*item->widget(), property, rebase_path(path, old_directory, new_directory));
        }
    }
}

bool ZelPanel::save_panel_to_file()
{
    const QString name = can_save_to_file() ? filename_ : choose_file_to_save();
    // Saving to the panel's own file needs no question, unless that file was not read whole and
    // saving could destroy items that the panel never received. A newly chosen name is checked
    // here because the file dialog does not ask.
    const bool replaces_unknown_content = !can_save_to_file() || file_partly_read_;
    if (name.isEmpty() || (replaces_unknown_content && !may_overwrite(this, name)))
        return false;

    // A new name is taken only with a complete file, for the configuration then no longer holds the items.
    const PanelFileHead head{name == filename_ ? caption() : file_caption(name), objectName(), size()};
    // The panel's state changes only after the write has succeeded, so a failure leaves name,
    // change mark and partly-read mark untouched.
    if (!platform::save_document(native_stored_path(name), panel_xml(head, describe_panel_items(*this)))) {
        error(tr("Unable to write panel file '%1'.").arg(name));
        return false;
    }
    // The file now holds exactly the panel's items, so the next save need not ask.
    file_partly_read_ = false;
    set_filename(name);
    set_changed(false);
    return true;
}

QString ZelPanel::choose_file_to_save()
{
    // The dialog's own overwrite check is off because the suffix is added afterwards: it would
    // look for "plan" while the file to be replaced is "plan.ui". save_panel_to_file asks about
    // the final name.
    const FilePrompt prompt{.mode = FilePrompt::Mode::save_file,
                            .title = tr("Save Config File As"),
                            .filter = tr("Config files (*.%1);;All files (*)").arg(extension),
                            .confirm_overwrite = false};
    QString name = user_prompts().pick_files(this, prompt).value(0);
    if (name.isEmpty())
        return {};
    // Case is ignored, so "PLAN.UI" stays as it is, while "plan.txt" becomes "plan.txt.ui".
    if (const QString suffix = QString('.') + extension; !name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    return relative_to_current_directory(name);
}

bool ZelPanel::read_panel_from_file()
{
    // Stays false on each path that leaves before the file is read, such as a cancelled question
    // or file choice.
    bool loaded = false;
    ZelSysIf::global().while_idle([&] {
        if (!offer_to_save_changes())
            return;
        const FileFieldKind kind{.caption = tr("Select Panel Configuration File"),
                                 .filter = tr("Panel files (*.%1 *.cnp);;All files (*)").arg(extension),
                                 .with_preview = false,
                                 .unreadable_text = tr("Unable to open file '%1' for reading !")};
        const QString name = pick_readable_file(this, kind);
        loaded = !name.isEmpty() && read_panel_from_file(relative_to_current_directory(name));
    });
    return loaded;
}

bool ZelPanel::offer_to_save_changes()
{
    if (!changed_)
        return true;
    enum Answer { yes, no };
    const int answer = ask(this, tr("Panel has been changed!\nDo you want to save before loading new configuration ?"),
                           {tr("YES"), tr("No")});
    // Cancel answers 2, which is neither yes nor no, and so stops the loading. So does a save that
    // fails or is cancelled, for the changes would otherwise be lost.
    return answer == no || (answer == yes && save_panel_to_file());
}

bool ZelPanel::read_panel_from_file(const QString& name)
{
    // Noted before the new items join the list, after which old and new could not be told apart.
    const bool had_items = !items_.empty();
    // The name must be set first, for add_items_of_file takes both the path and the kind of file
    // from it. It remains set when the reading fails.
    set_filename(name);
    file_partly_read_ = !add_items_of_file();
    // The file lacks the former items, and the configuration holds no more than its name.
    if (had_items)
        set_changed(true);
    return !file_partly_read_;
}

bool ZelPanel::add_items_of_file()
{
    const std::optional<QByteArray> content = read_regular_file(native_stored_path(filename_));
    if (!content) {
        error(tr("Unable to open file '%1' for reading !").arg(filename_));
        return false;
    }
    // A file name is set by now, so a panel that cannot be saved to its file is an imported one.
    if (!can_save_to_file()) {
        import_cnp(*content);
        return true;
    }

    const PanelXmlContent xml = read_panel_xml(*content);
    // Items read before a fault are built all the same, and the fault is reported afterwards. The
    // false answer then makes the caller mark the file as partly read.
    build_panel_items(*this, xml.items);
    if (const auto& fault = xml.fault)
        error(tr("Panel file '%1' is damaged in line %2: %3")
                  .arg(filename_, QString::number(fault->line), fault->reason));
    return !xml.fault;
}

void ZelPanel::import_cnp(const QByteArray& content)
{
    const CnpPanel imported = read_cnp_file(content);
    // The panel buttons of imported panels name each other by their files.
    set_identifier(filename_.toUpper());
    // Caption and size are optional in the imported content; where one is absent, the panel keeps
    // its own.
    if (imported.caption)
        setCaption(*imported.caption);
    if (imported.size)
        placement().resize(*imported.size);
    build_panel_items(*this, imported.items);
}
