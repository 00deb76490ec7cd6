#include "targets/dialogs/target_settings_dialog.h"

#include "widgets/file_field.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

void ZelTargetSettingsDialog::set_up_common(const Common& common, const ConnectionFields& fields,
                                            const QString& help_key, const QString& unreadable_text,
                                            const QString& icon)
{
    common_ = common;
    fields_ = fields;
    setWindowIcon(QIcon(icon));
    resize(size().expandedTo(minimumSizeHint()));
    FileFieldKind kind = FileFieldKind::script();
    kind.unreadable_text = unreadable_text;
    script_field_ = new FileField(common.script_file, common.select_script, common.popup_script, kind);

    for (QCheckBox* box : {common.activate, fields.remote_flag, fields.local_flag}) {
        if (box)
            follow(box);
    }
    connect(common.script_file, &QLineEdit::textChanged, this, &ZelTargetSettingsDialog::status_changed);
    connect(common.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(common.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(common.help, help_key);
    help_key_ = help_key;
}

void ZelTargetSettingsDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::HelpContents))
        request_help(help_key_);
    else
        QDialog::keyPressEvent(event);
}

void ZelTargetSettingsDialog::follow(QCheckBox* box)
{
    connect(box, &QCheckBox::toggled, this, &ZelTargetSettingsDialog::status_changed);
}

void ZelTargetSettingsDialog::status_changed()
{
    const bool active = common_.activate->isChecked();
    script_field_->set_enabled(active);
    common_.ok->setEnabled(!active || script_field_->is_empty_or_readable());
    enable_connection(active);
}

void ZelTargetSettingsDialog::show_common(bool active, const QString& script_file)
{
    common_.activate->setChecked(active);
    common_.script_file->setText(script_file);
}

void ZelTargetSettingsDialog::show_endpoint(QLineEdit* address, QLineEdit* port, const QString& address_text,
                                            int port_number)
{
    address->setText(address_text);
    port->setText(QString::number(port_number));
}

bool ZelTargetSettingsDialog::is_checked(const QCheckBox* box)
{
    return box->isChecked();
}

QString ZelTargetSettingsDialog::text_of(const QLineEdit* edit)
{
    return edit->text();
}

int port_of(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok && value <= uint(std::numeric_limits<int>::max()) ? int(value) : 0;
}

namespace {

constexpr int64_t microseconds_per_ms = 1000;

QString period_text(int64_t microseconds)
{
    return QString::number(microseconds / microseconds_per_ms);
}

} // namespace

void show_sample_period(QLineEdit* field, int64_t microseconds)
{
    field->setValidator(new QIntValidator(1, 10000, field));
    field->setText(period_text(microseconds));
}

int64_t sample_period_us(const QLineEdit* field, int64_t shown_us)
{
    const QString text = field->text();
    return text == period_text(shown_us) ? shown_us : port_of(text) * microseconds_per_ms;
}
