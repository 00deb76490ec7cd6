#pragma once

#include <QStatusBar>

class QLabel;
class TvaEditorIO;

/// Shows the name, cursor and size of the active text, and the working directory.
class EditorStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit EditorStatusBar(QWidget* parent = nullptr);

    /// The text may be null.
    void show_text(const QString& decorated_name, const TvaEditorIO* text);

public slots:
    void show_directory(const QString& path);
    void show_insert_mode(const QString& mode);

private:
    QLabel* add_label(const char* name, int stretch);

    QLabel* name_;
    QLabel* directory_;
    QLabel* column_;
    QLabel* line_;
    QLabel* insert_mode_;
    QLabel* line_count_;
};
