#include "core/application/dialog_describe_config.h"

#include "ui_dialog_describe_config.h"
#include "widgets/help_request.h"

DialogDescribeConfig::DialogDescribeConfig(QWidget* parent) : QDialog(parent)
{
    Ui::DialogDescribeConfig form;
    form.setupUi(this);
    text_view_ = form.text_view;
    connect(form.pb_close, &QPushButton::clicked, this, &QDialog::accept);
    connect_help_button(form.pb_help, "DialogDescribeConfig");

    QPalette paper = text_view_->palette();
    paper.setColor(QPalette::Base, QColor(255, 255, 166));
    paper.setColor(QPalette::Text, Qt::black);
    text_view_->setPalette(paper);
}

void DialogDescribeConfig::set_text(const QString& html)
{
    text_view_->setHtml(html);
}
