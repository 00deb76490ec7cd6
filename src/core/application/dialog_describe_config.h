#pragma once

#include <QDialog>

class QTextBrowser;

/// Shows the description of the present configuration.
class DialogDescribeConfig : public QDialog {
    Q_OBJECT

public:
    explicit DialogDescribeConfig(QWidget* parent = nullptr);

    void set_text(const QString& html);

private:
    QTextBrowser* text_view_;
};
