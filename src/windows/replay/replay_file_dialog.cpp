#include "windows/replay/replay_file_dialog.h"

#include "base/paths.h"
#include "logging/frames/log_facility.h"
#include "widgets/prompts.h"

#include <QCoreApplication>
#include <QDir>

namespace {

struct Texts {
    Q_DECLARE_TR_FUNCTIONS(ZelCanReplay)
};

/// Like "MDF (*.log)".
QStringList readable_formats()
{
    QStringList formats;
    for (const LogFacility& facility : LogFacility::all()) {
        if (facility.can_read())
            formats.append(facility.name + " (*." + facility.extension + ')');
    }
    return formats;
}

/// Why the file cannot be replayed; empty when it can.
QString objection_to(const QFileInfo& file)
{
    if (!QFile(file.filePath()).open(QIODevice::ReadOnly))
        return Texts::tr("Unable to open file '%1' for replay !").arg(file.filePath().toHtmlEscaped());

    const LogFacility* facility = LogFacility::find_by_extension(file.completeSuffix());
    if (!facility) {
        const QString list = "<ul><li>" + readable_formats().join("</li>, <li>") + "</li></ul>";
        return Texts::tr("Unknown extension of log-file&nbsp;'.%1'.<br>Expected one of these: %2")
            .arg(file.completeSuffix().toHtmlEscaped(), list);
    }
    return facility->can_read() ? QString() : Texts::tr("Log-file type '%1' can't be replayed.").arg(facility->name);
}

} // namespace

QString pick_replay_file(QWidget* parent, const QString& preset)
{
    const QString preset_path = native_stored_path(preset);
    const QString start = QFileInfo::exists(preset_path) ? preset_path : QDir::currentPath();
    const QString filter = (readable_formats() << Texts::tr("All files (*)")).join(";;");
    const QString chosen = pick_file_to_open(parent, Texts::tr("Select File for Replay"), start, filter);
    if (chosen.isEmpty())
        return {};

    QFileInfo file(chosen);
    if (const QString objection = objection_to(file); !objection.isEmpty()) {
        user_prompts().ask(parent, {.icon = MessagePrompt::Icon::critical,
                                    .title = Texts::tr("Error"),
                                    .text = objection,
                                    .buttons = {},
                                    .rich_text = true});
        return {};
    }
    make_relative_path(QDir::currentPath(), file);
    return file.filePath();
}
