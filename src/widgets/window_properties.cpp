#include "widgets/window_properties.h"

#include "ui_window_properties.h"

#include <QIntValidator>

ZelWindowProperties::ZelWindowProperties(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::WindowProperties>())
{
    ui_->setupUi(this);
    auto* validator = new QIntValidator(this);
    validator->setLocale(QLocale::c());
    ui_->update_rate->setValidator(validator);
    connect(ui_->ok_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

ZelWindowProperties::~ZelWindowProperties() = default;

QString ZelWindowProperties::title() const
{
    return ui_->title->text();
}

void ZelWindowProperties::set_title(const QString& title)
{
    ui_->title->setText(title);
}

QString ZelWindowProperties::identifier() const
{
    return ui_->identifier->text();
}

void ZelWindowProperties::set_identifier(const QString& identifier)
{
    ui_->identifier->setText(identifier);
}

int ZelWindowProperties::update_rate() const
{
    return ui_->update_rate->text().toInt();
}

void ZelWindowProperties::set_update_rate(int rate_ms)
{
    ui_->update_rate->setText(QString::number(rate_ms));
}
