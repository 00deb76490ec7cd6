// What the user sees of every data window: layout, standard buttons, status line and dialogs.

#include "core/data_window/data_window.h"
#include "core/data_window/signal_output.h"
#include "core/data_window/tool_bar.h"
#include "interfaces/dialogs/signal_select.h"
#include "widgets/prompts.h"
#include "widgets/window_properties.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace {

// Extra pixels, needed because the status label's width is fixed once from its first text and does
// not follow later ones.
constexpr int status_label_slack = 10;

// The plain text format shows markup in a status text literally. The frame style is set before the
// height is taken, because the size hint includes the frame.
QLabel* make_status_label(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(int(QFrame::Panel) | QFrame::Sunken);
    label->setFixedHeight(label->sizeHint().height());
    return label;
}

} // namespace

void ZelDataWindow::build_layout()
{
    toolbar_ = new ZelToolBar(this);
    content_ = new QSplitter(Qt::Vertical, this);
    content_->setChildrenCollapsible(false);
    status_label_ = make_status_label(tr("Status: Offline"), "status_label", this);
    status_label_->setFixedWidth(status_label_->sizeHint().width() + status_label_slack);
    status_text_label_ = make_status_label({}, "status_text_label", this);
    // Ignoring the width hint keeps a long status text from widening the window; the label just
    // gets the space that the stretch factor leaves it.
    status_text_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* status_line = new QHBoxLayout;
    status_line->addWidget(status_label_);
    status_line->addWidget(status_text_label_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(toolbar_);
    layout->addWidget(content_, 1);
    layout->addLayout(status_line);
    // The qualified call skips virtual dispatch, so no override runs while the layout is being
    // built. Both status fields start hidden.
    ZelDataWindow::hide_status_line(true);
}

void ZelDataWindow::create_standard_buttons()
{
    // Without an output the button is not made and `log_button_` stays null.
    if (output_) {
        log_button_ = toolbar_->add_button(
            "window_log_to_file",
            tr("<p><h3>Log to File</h3>Opens a dialog for setting up the Log to File function.</p>"), this,
            &ZelDataWindow::open_log_to_file_dialog);
        toolbar_->add_separator();
    }
    toolbar_->add_button(
        "window_properties",
        tr("<p><h3>Window Properties</h3>Opens the dialog for setting the window title and update rate.</p>"), this,
        &ZelDataWindow::open_properties_dialog);
    pause_button_ = toolbar_->add_toggle(
        "window_pause", tr("<p><h3>Pause</h3>Stops updating the window contents during measurement.</p>"), this,
        &ZelDataWindow::signal_pause);
    pause_button_->setEnabled(false);
    toolbar_->add_button("window_help", tr("Help"), this, &ZelDataWindow::signal_help_context);
}

// Index 0 puts the widget on top even if a bottom dock was added earlier. Its stretch factor of 1
// gives it the extra height when the window grows, while docks without stretch keep theirs.
void ZelDataWindow::set_main_widget(QWidget* widget)
{
    content_->insertWidget(0, widget);
    content_->setStretchFactor(0, 1);
}

void ZelDataWindow::add_bottom_dock(QWidget* widget)
{
    content_->addWidget(widget);
}

// The window title is the only store of the caption, which `caption()` reads back. A caption
// "Trace" names the tool bar "Toolbar <Trace>".
void ZelDataWindow::setCaption(const QString& text)
{
    setWindowTitle(text);
    toolbar_->setWindowTitle("Toolbar <" + text + ">");
}

void ZelDataWindow::hide_status_line(bool hidden)
{
    status_label_->setHidden(hidden);
    status_text_label_->setHidden(hidden);
}

void ZelDataWindow::set_status_text(const QString& text)
{
    status_text_label_->setText(text);
}

// The choice is made at the time of the call, so a menu that is kept must be filled again after
// the window was attached or detached.
void ZelDataWindow::add_workspace_action(QMenu& menu)
{
    if (is_detached())
        menu.addAction(tr("Attach to Workspace"), this, &ZelDataWindow::attach_to_workspace);
    else
        menu.addAction(tr("Detach from Workspace"), this, &ZelDataWindow::detach_from_workspace);
}

void ZelDataWindow::open_properties_dialog()
{
    ZelWindowProperties dialog(this);
    dialog.setWindowTitle(tr("%1 Properties").arg(caption()));
    dialog.set_title(caption());
    dialog.set_identifier(identifier_);
    dialog.set_update_rate(update_rate_);
    if (!run_dialog(dialog))
        return;
    // Confirming the dialog without a change must not report a changed configuration.
    if (dialog.title() == caption() && dialog.identifier() == identifier_ && dialog.update_rate() == update_rate_)
        return;

    // Title and rate go through their setters only when they differ, so changing just the
    // identifier leaves caption and timer alone.
    if (dialog.title() != caption())
        setCaption(dialog.title());
    if (dialog.update_rate() != update_rate_)
        set_update_rate(dialog.update_rate());
    identifier_ = dialog.identifier();
    // Emitted after all three values are stored, so that a directly connected slot reads the new
    // ones.
    emit configuration_changed();
}

void ZelDataWindow::open_signal_dialog()
{
    ZelSignalSelect* dialog = zel_signal_select_open(this, false);
    dialog->show();
    dialog->raise();
}

void ZelDataWindow::open_log_to_file_dialog()
{
    // The order matters: a missing output or a running measurement ends the test before `edit` is
    // called.
    if (output_ && !running_ && output_->edit(this))
        emit configuration_changed();
}

void ZelDataWindow::signal_help_context()
{
    emit activate_help_context(help_id_);
}

// F1 is consumed here; other keys go to the base class, which lets the parent widgets have them.
void ZelDataWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        signal_help_context();
    else
        QWidget::keyPressEvent(event);
}

void ZelDataWindow::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for instance when the user restores a
    // minimised window. A `show()` by the program does not notify from here.
    if (event->spontaneous())
        emit ZelDataWindowNotification::global().window_list_changed();
}

void ZelDataWindow::hideEvent(QHideEvent* event)
{
    if (event->spontaneous())
        emit ZelDataWindowNotification::global().window_list_changed();
}
