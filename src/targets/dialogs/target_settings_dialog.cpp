#include "targets/dialogs/target_settings_dialog.h"

#include "widgets/file_field.h"
#include "widgets/help_request.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

void ZelTargetSettingsDialog::set_up_common(const Common& common, const QString& help_key,
                                            const QString& unreadable_text)
{
    common_ = common;
    setWindowIcon(QIcon(":/icons/network_target.svg"));
    resize(size().expandedTo(minimumSizeHint()));
    FileFieldKind kind = FileFieldKind::script();
    kind.unreadable_text = unreadable_text;
    script_field_ = new FileField(common.script_file, common.select_script, common.popup_script, kind);

    follow(common.activate);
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

QString port_text(int port)
{
    return QString::number(port);
}

int port_of(const QString& text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok && value <= uint(std::numeric_limits<int>::max()) ? int(value) : 0;
}
