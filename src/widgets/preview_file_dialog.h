#pragma once

#include <QFileDialog>

class QTextEdit;

/// Shows the comment block at the head of a file: its leading lines that begin with "#".
class Preview : public QWidget {
    Q_OBJECT

public:
    explicit Preview(QWidget* parent = nullptr);

public slots:
    void previewUrl(const QUrl& url);

private:
    QTextEdit* view_;
};

/// The modal dialog that chooses an existing file and previews its description.
class PreviewFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit PreviewFileDialog(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    /// Takes the filters separated by ";;".
    void setFilters(const QString& filters);
    /// The chosen path, or an empty text.
    QString selectedFile() const;
};
