#include "core/application/dialog_disclaimer.h"

#include "ui_dialog_disclaimer.h"

#include <QScreen>

namespace {

constexpr auto built_in_text = R"(
<p><b>IMPORTANT:</b> Read this before you use the program.</p>
<p>Machines, vehicles and other installations under computer control can fail when the communication on their networks
is disturbed. Such a failure can injure or kill people and damage property.</p>
<p>This program sends and receives on such networks and can disturb them. Before you connect it and before you start a
measurement, make sure that no disturbance can put people or property at risk.</p>
<p>Never use this program where it is the only means of controlling such a system or of showing its status.</p>
<p>Never use it for information on which safety depends, such as that of a vehicle's steering and brakes or of an
aircraft's instruments.</p>
<p>The maker takes no liability for injury, damage or loss that arises from using this program or from faults in it.</p>
<p>By pressing <b>Accept</b> you accept full liability for the consequences of any fault.</p>
)";

void tint(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

ZelDialogDisclaimer::ZelDialogDisclaimer()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("zel_dialog_disclaimer");
    Ui::DialogDisclaimerBase form;
    form.setupUi(this);
    text_view_ = form.tb_text;
    connect(form.pb_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(form.pb_decline, &QPushButton::clicked, this, &QDialog::reject);

    tint(this, QPalette::Window, Qt::yellow);
    tint(text_view_, QPalette::Base, Qt::yellow);
    tint(text_view_, QPalette::Text, Qt::black);
    tint(form.tl_header, QPalette::WindowText, Qt::red);
    tint(form.pb_accept, QPalette::ButtonText, QColor(0, 170, 0));
    tint(form.pb_decline, QPalette::ButtonText, Qt::red);

    const QString translated = tr("DummyDisclaimer");
    set_text(translated == "DummyDisclaimer" ? built_in_text : translated);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    resize(screen.size() / 2);
    move(screen.topLeft() + QPoint(screen.width(), screen.height()) / 4);
}

void ZelDialogDisclaimer::set_text(const QString& html)
{
    text_view_->setHtml(html);
}
