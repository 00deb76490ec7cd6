#pragma once

#include "widgets/prompts.h"

#include <deque>
#include <functional>
#include <vector>

namespace test_support {

/// While it lives it records every prompt and gives the prepared answers in order; without one, it cancels.
class FakePrompts : public UserPrompts {
public:
    FakePrompts() { set_user_prompts(this); }
    ~FakePrompts() override { set_user_prompts(nullptr); }

    std::deque<int> buttons;
    std::deque<QStringList> files;
    std::deque<QColor> colors;
    std::deque<QFont> fonts;
    std::deque<QString> texts;
    /// Texts of the menu entries to trigger, without "&"; submenus are searched too.
    std::deque<QString> menu_choices;
    /// Works a modal dialog in the user's place, and accepts or rejects it.
    std::function<void(QDialog&)> on_dialog;

    std::vector<MessagePrompt> messages;
    std::vector<FilePrompt> file_prompts;

    int ask(QWidget*, const MessagePrompt& prompt) override;
    QStringList pick_files(QWidget*, const FilePrompt& prompt) override;
    std::optional<QColor> pick_color(QWidget*, const QColor&) override;
    std::optional<QFont> pick_font(QWidget*, const QFont&) override;
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&, const QString&) override;
    int run_dialog(QDialog& dialog) override;
    QAction* run_menu(QMenu& menu, const QPoint&) override;
};

/// The entry of a menu, a menu bar or their submenus that has this text, "&" and shortcut aside; or null.
QAction* find_action(const QWidget& menu, const QString& text);

} // namespace test_support
