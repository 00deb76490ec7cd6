#include "support/fake_prompts.h"

#include <QDialog>
#include <QMenu>
#include <gtest/gtest.h>

namespace test_support {
namespace {

template <class Answer>
std::optional<Answer> take(std::deque<Answer>& answers)
{
    if (answers.empty())
        return std::nullopt;
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

int FakePrompts::ask(QWidget*, const MessagePrompt& prompt)
{
    messages.push_back(prompt);
    if (prompt.buttons.size() < 2)
        return 0;
    return take(buttons).value_or(prompt.escape_button >= 0 ? prompt.escape_button : prompt.buttons.size() - 1);
}

QStringList FakePrompts::pick_files(QWidget*, const FilePrompt& prompt)
{
    file_prompts.push_back(prompt);
    return take(files).value_or(QStringList());
}

std::optional<QColor> FakePrompts::pick_color(QWidget*, const QColor&)
{
    return take(colors);
}

std::optional<QFont> FakePrompts::pick_font(QWidget*, const QFont&)
{
    return take(fonts);
}

std::optional<QString> FakePrompts::ask_text(QWidget*, const QString&, const QString&, const QString&)
{
    return take(texts);
}

int FakePrompts::run_dialog(QDialog& dialog)
{
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (on_dialog)
        on_dialog(dialog);
    dialog.hide();
    return dialog.result();
}

QAction* FakePrompts::run_menu(QMenu& menu, const QPoint&)
{
    const auto choice = take(menu_choices);
    if (!choice)
        return nullptr;
    emit menu.aboutToShow();
    QAction* action = find_action(menu, *choice);
    if (!action || !action->isEnabled()) {
        ADD_FAILURE() << "no enabled menu entry " << choice->toStdString();
        return nullptr;
    }
    action->trigger();
    return action;
}

QAction* find_action(const QWidget& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text().remove('&').section('\t', 0, 0) == text)
            return action;
        if (QMenu* submenu = action->menu()) {
            emit submenu->aboutToShow();
            if (QAction* found = find_action(*submenu, text))
                return found;
        }
    }
    return nullptr;
}

} // namespace test_support
