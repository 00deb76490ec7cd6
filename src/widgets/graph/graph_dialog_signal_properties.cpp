/*
 * Lets the user edit a signal's colour and its optional limits. The limits live only in the text
 * fields, from which upper() and lower() parse them on each call. Edits of the fields and the
 * check box lead to state_changed(), which decides what is enabled.
 */
#include "widgets/graph/graph_dialog_signal_properties.h"

#include "ui_graph_dialog_signal_properties.h"
#include "widgets/color_swatch.h"
#include "widgets/number_validator.h"
#include "widgets/prompts.h"

#include <cmath>
#include <optional>

namespace {

// Significant digits, not decimals: 1234567.891234 is shown, and read back, as 1234567.891.
constexpr int limit_digits = 10;

std::optional<double> number_in(const QLineEdit* field)
{
    bool ok = false;
    const double number = field->text().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

} // namespace

QGraphDialogSignalProperties::QGraphDialogSignalProperties(QWidget* parent, const char* name)
    : QDialog(parent), ui_(std::make_unique<Ui::QGraphDialogSignalPropertiesBase>())
{
    setObjectName(QString::fromUtf8(name));
    ui_->setupUi(this);

    QValidator* validator = with_plain_numbers(new QDoubleValidator(this));
    for (QLineEdit* field : {ui_->le_min, ui_->le_max}) {
        field->setValidator(validator);
        connect(field, &QLineEdit::textChanged, this, &QGraphDialogSignalProperties::state_changed);
    }
    connect(ui_->cb_userdefined_limits, &QCheckBox::toggled, this, &QGraphDialogSignalProperties::state_changed);
    connect(ui_->pb_color, &QPushButton::clicked, this, &QGraphDialogSignalProperties::open_color_dialog);
    connect(ui_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial state, before any signal has arrived.
    state_changed();
}

// Defined here, where the Ui class is complete, so that its deletion compiles.
QGraphDialogSignalProperties::~QGraphDialogSignalProperties() = default;

bool QGraphDialogSignalProperties::user_limits() const
{
    return ui_->cb_userdefined_limits->isChecked();
}

void QGraphDialogSignalProperties::set_user_limits(bool on)
{
    ui_->cb_userdefined_limits->setChecked(on);
}

void QGraphDialogSignalProperties::set_color(const QColor& color)
{
    color_ = color;
    ui_->pb_color->setIcon(color_swatch(color, ui_->pb_color->iconSize(), devicePixelRatioF()));
}

double QGraphDialogSignalProperties::upper() const
{
    return number_in(ui_->le_max).value_or(0);
}

double QGraphDialogSignalProperties::lower() const
{
    return number_in(ui_->le_min).value_or(0);
}

void QGraphDialogSignalProperties::set_limits(double upper, double lower)
{
    // Each changed text runs state_changed(), so the first may be judged against the old maximum;
    // the last change decides.
    ui_->le_min->setText(QString::number(lower, 'g', limit_digits));
    ui_->le_max->setText(QString::number(upper, 'g', limit_digits));
}

void QGraphDialogSignalProperties::state_changed()
{
    // The fields are tested as numbers first, because lower() and upper() return 0 for unreadable
    // text. Equal limits such as 5 and 5 keep the button disabled.
    ui_->pb_ok->setEnabled(number_in(ui_->le_min) && number_in(ui_->le_max) && lower() < upper());
    ui_->le_min->setEnabled(user_limits());
    ui_->le_max->setEnabled(user_limits());
}

void QGraphDialogSignalProperties::open_color_dialog()
{
    // Without a choice the present colour stays.
    if (const auto chosen = user_prompts().pick_color(this, QColor()))
        set_color(*chosen);
}
