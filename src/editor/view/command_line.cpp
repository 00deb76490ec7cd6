/*
 * A command input with a history: Enter emits the text as a signal, while Up and Down walk through
 * earlier commands. `current_` marks the place in the history, or `no_entry` when there is none.
 */
#include "editor/view/command_line.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr int least_width = 200;
constexpr int greatest_width = 1500;

} // namespace

TvaCommandLine::TvaCommandLine(QWidget* parent) : QLineEdit(parent)
{
    setMinimumWidth(least_width);
    setMaximumWidth(greatest_width);
}

void TvaCommandLine::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Without the keypad flag, Insert and Delete on the keypad match the exact comparisons below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int last = history_.size() - 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        enter_command();
    else if (key == Qt::Key_Up)
        show_entry(current_ == no_entry ? last : std::max(current_ - 1, 0));
    else if (key == Qt::Key_Down && current_ != no_entry && current_ < last)
        show_entry(current_ + 1);
    else if (key == Qt::Key_Down)
        current_ = last;
    else if (key == Qt::Key_Delete && modifiers == Qt::ShiftModifier)
        cut();
    else if (key == Qt::Key_Insert && modifiers == Qt::ControlModifier)
        copy();
    else if (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier)
        paste();
    else
        QLineEdit::keyPressEvent(event);
}

void TvaCommandLine::enter_command()
{
    const QString command = text();
    if (command.isEmpty())
        return;
    // Repeating a recalled entry unchanged adds nothing and keeps the place: after running b again
    // from a, b, c, Up shows a and Down shows c.
    if (history_.value(current_) != command) {
        history_.append(command);
        current_ = no_entry;
    }
    // Cleared before the signal, so that a directly connected receiver finds the line empty and
    // can fill it.
    clear();
    emit command_valid(command);
}

void TvaCommandLine::show_entry(int index)
{
    current_ = index;
    if (index != no_entry)
        setText(history_[index]);
}
