#include "editor/window/status_bar.h"

#include "editor/view/editor_io.h"

#include <QLabel>

EditorStatusBar::EditorStatusBar(QWidget* parent)
    : QStatusBar(parent), name_(add_label("tl_name", 60)), directory_(add_label("tl_directory", 40)),
      column_(add_label("tl_column", 10)), line_(add_label("tl_line", 10)),
      insert_mode_(add_label("tl_insert_mode", 10)), line_count_(add_label("tl_line_count", 10))
{
    setObjectName("tva_status");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QLabel* EditorStatusBar::add_label(const char* name, int stretch)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // A long path must not widen the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(label, stretch);
    return label;
}

void EditorStatusBar::show_text(const QString& decorated_name, const TvaEditorIO* text)
{
    name_->setText(decorated_name);
    column_->setNum(text ? text->cursor_column() : 0);
    line_->setNum(text ? text->cursor_line() - 1 : 0);
    line_count_->setNum(text ? text->line_count() - 1 : 0);
}

void EditorStatusBar::show_directory(const QString& path)
{
    directory_->setText(path);
}

void EditorStatusBar::show_insert_mode(const QString& mode)
{
    insert_mode_->setText(mode);
}
