#pragma once

#include "editor/view/editor_prompts.h"
#include "editor/view/editor_settings.h"

#include <QDialog>

#include <deque>
#include <functional>

namespace test_support {

/// While it lives it records the editor's boxes and gives the prepared answers in order; without one, it cancels.
/// It also starts the editor's settings afresh.
class FakeEditorPrompts : public EditorPrompts {
public:
    FakeEditorPrompts()
    {
        set_editor_prompts(this);
        editor_settings().clear();
    }
    ~FakeEditorPrompts() override { set_editor_prompts(nullptr); }

    /// For boxes with more than one button.
    std::deque<Answer> answers;
    std::deque<QStringList> files;
    std::function<void(QPrinter&)> on_printer;
    /// Works a modal dialog in the user's place, and accepts or rejects it.
    std::function<void(QDialog&)> on_dialog;

    /// The texts of the boxes shown.
    QStringList messages;

    int warn(QWidget*, const QString&, const QString& text, const QStringList& buttons, int) override
    {
        messages.append(text);
        return buttons.size() > 1 && !answers.empty() ? int(take(answers)) : buttons.size() - 1;
    }
    void inform(QWidget*, const QString&, const QString& text) override { messages.append(text); }
    QString pick_file_to_open(QWidget*) override { return take(files).value(0); }
    QStringList pick_files_to_open(QWidget*, const QString&, const QString&) override { return take(files); }
    QString pick_file_to_save(QWidget*, const QString&) override { return take(files).value(0); }
    bool set_up_printer(QWidget*, QPrinter& printer) override
    {
        if (on_printer)
            on_printer(printer);
        return bool(on_printer);
    }
    bool run_dialog(QDialog& dialog) override
    {
        if (on_dialog)
            on_dialog(dialog);
        return dialog.result() == QDialog::Accepted;
    }

private:
    template <class Value>
    static Value take(std::deque<Value>& prepared)
    {
        if (prepared.empty())
            return {};
        const Value value = prepared.front();
        prepared.pop_front();
        return value;
    }
};

} // namespace test_support
