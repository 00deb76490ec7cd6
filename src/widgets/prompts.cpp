#include "widgets/prompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

UserPrompts* installed_prompts = nullptr;

QMessageBox::Icon qt_icon(MessagePrompt::Icon icon)
{
    switch (icon) {
    case MessagePrompt::Icon::information: return QMessageBox::Information;
    case MessagePrompt::Icon::warning: return QMessageBox::Warning;
    case MessagePrompt::Icon::critical: return QMessageBox::Critical;
    case MessagePrompt::Icon::question: return QMessageBox::Question;
    case MessagePrompt::Icon::none: break;
    }
    return QMessageBox::NoIcon;
}

QStringList list_of(const QString& name)
{
    return name.isEmpty() ? QStringList() : QStringList{name};
}

} // namespace

int UserPrompts::ask(QWidget* parent, const MessagePrompt& prompt)
{
    QMessageBox box(qt_icon(prompt.icon), prompt.title, prompt.text, QMessageBox::NoButton, parent);
    box.setTextFormat(prompt.rich_text ? Qt::RichText : Qt::PlainText);
    QList<QPushButton*> buttons;
    for (const QString& text : prompt.buttons)
        buttons.append(box.addButton(text, QMessageBox::ActionRole));
    if (buttons.isEmpty())
        buttons.append(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(buttons.value(prompt.default_button));
    box.setEscapeButton(buttons.value(prompt.escape_button, buttons.last()));
    box.exec();

    // No button was clicked when the program ended the box.
    QAbstractButton* answer = box.clickedButton() ? box.clickedButton() : box.escapeButton();
    return buttons.indexOf(static_cast<QPushButton*>(answer));
}

QStringList UserPrompts::pick_files(QWidget* parent, const FilePrompt& prompt)
{
    const QString filter = QString(prompt.filter).replace(QRegularExpression("(?<!;);(?!;)"), " ");
    const QString& title = prompt.title;
    const QString& start = prompt.start_path;
    switch (prompt.mode) {
    case FilePrompt::Mode::open_file:
        return list_of(QFileDialog::getOpenFileName(parent, title, start, filter, prompt.selected_filter));
    case FilePrompt::Mode::open_files:
        return QFileDialog::getOpenFileNames(parent, title, start, filter, prompt.selected_filter);
    case FilePrompt::Mode::save_file: {
        const auto options =
            QFileDialog::Options().setFlag(QFileDialog::DontConfirmOverwrite, !prompt.confirm_overwrite);
        return list_of(QFileDialog::getSaveFileName(parent, title, start, filter, prompt.selected_filter, options));
    }
    case FilePrompt::Mode::directory: break;
    }
    return list_of(QFileDialog::getExistingDirectory(parent, title, start));
}

std::optional<QColor> UserPrompts::pick_color(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent);
    return color.isValid() ? std::optional(color) : std::nullopt;
}

std::optional<QFont> UserPrompts::pick_font(QWidget* parent, const QFont& initial)
{
    bool accepted = false;
    const QFont font = QFontDialog::getFont(&accepted, initial, parent);
    return accepted ? std::optional(font) : std::nullopt;
}

std::optional<QString> UserPrompts::ask_text(QWidget* parent, const QString& title, const QString& label,
                                             const QString& initial)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
    return accepted ? std::optional(text) : std::nullopt;
}

int UserPrompts::run_dialog(QDialog& dialog)
{
    return dialog.exec();
}

QAction* UserPrompts::run_menu(QMenu& menu, const QPoint& position)
{
    return menu.exec(position);
}

UserPrompts& user_prompts()
{
    static UserPrompts qt_prompts;
    return installed_prompts ? *installed_prompts : qt_prompts;
}

void set_user_prompts(UserPrompts* replacement)
{
    installed_prompts = replacement;
}

void show_information(QWidget* parent, const QString& title, const QString& text)
{
    user_prompts().ask(parent, {MessagePrompt::Icon::information, title, text});
}

void show_warning(QWidget* parent, const QString& title, const QString& text)
{
    user_prompts().ask(parent, {MessagePrompt::Icon::warning, title, text});
}

void show_critical(QWidget* parent, const QString& title, const QString& text)
{
    user_prompts().ask(parent, {MessagePrompt::Icon::critical, title, text});
}

QString pick_file_to_open(QWidget* parent, const QString& title, const QString& start_path, const QString& filter)
{
    return user_prompts().pick_files(parent, {FilePrompt::Mode::open_file, title, start_path, filter}).value(0);
}

QString pick_file_to_save(QWidget* parent, const QString& title, const QString& start_path, const QString& filter)
{
    return user_prompts().pick_files(parent, {FilePrompt::Mode::save_file, title, start_path, filter}).value(0);
}

bool run_dialog(QDialog& dialog)
{
    return user_prompts().run_dialog(dialog) == QDialog::Accepted;
}
