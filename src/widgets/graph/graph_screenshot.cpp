#include "widgets/graph/graph_screenshot.h"

#include "widgets/prompts.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>

namespace {

QStringList output_formats()
{
    QStringList formats;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        formats += QString::fromLatin1(format);
    return formats;
}

bool write_picture(const QPixmap& picture, const QString& name, const QString& format)
{
    QSaveFile file(name);
    return file.open(QIODevice::WriteOnly) && picture.save(&file, qPrintable(format)) && file.commit();
}

} // namespace

QString QGraphScreenshot::save(QWidget* parent, const QPixmap& picture, const QString& last_name)
{
    const QStringList formats = output_formats();
    if (formats.isEmpty())
        return last_name;
    QString name = ask_for_name(parent, last_name, formats);
    if (name.isEmpty())
        return name;

    const QString extension = QFileInfo(name).suffix().toLower();
    const QString format = formats.contains(extension) ? extension : formats.first();
    if (!name.endsWith(format, Qt::CaseInsensitive))
        name += QLatin1Char('.') + format;

    if (QFileInfo::exists(name) && !may_overwrite(parent, name))
        return name;
    if (!write_picture(picture, name, format))
        show_critical(parent, tr("Error"), tr("Writing of file '%1' failed.").arg(name));
    return name;
}

QString QGraphScreenshot::ask_for_name(QWidget* parent, const QString& last_name, const QStringList& formats)
{
    const QString patterns = QStringLiteral("*.") + formats.join(QStringLiteral(" *."));
    const FilePrompt prompt{
        .mode = FilePrompt::Mode::save_file,
        .title = tr("Save Screenshot"),
        .start_path = last_name,
        .filter = QStringLiteral("%1 (%2);;%3 (*)").arg(tr("Graphic Files"), patterns, tr("All files")),
        .confirm_overwrite = false, // The name may still get an extension.
    };
    return user_prompts().pick_files(parent, prompt).value(0);
}

bool QGraphScreenshot::may_overwrite(QWidget* parent, const QString& name)
{
    constexpr int ok_button = 0;
    constexpr int cancel_button = 1;
    const MessagePrompt prompt{
        .icon = MessagePrompt::Icon::warning,
        .title = tr("Warning"),
        .text = tr("File '%1' already exists.\nDo you want to overwrite it ?").arg(name),
        .buttons = {tr("OK"), tr("Cancel")},
        .default_button = cancel_button,
    };
    return user_prompts().ask(parent, prompt) == ok_button;
}
