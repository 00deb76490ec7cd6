/*
 * Puts a combo box of sources and a video view into a data window and connects them to one
 * interface at a time. Every change of source, whether from the combo box, the context menu, a
 * stored configuration or an interface that comes or goes, passes through set_simrec_if, which
 * leaves the old interface before it registers the view's output with the new one. Entry 0 of the
 * combo box is empty and entry n stands for source_names_[n - 1], so the entries and the names
 * must change together. While a measurement runs, state_changed locks the combo box.
 */
#include "simrec/simrec_video.h"

#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "simrec/simrec_if.h"
#include "simrec/video/video_output.h"
#include "simrec/video_view.h"
#include "widgets/combo_select.h"
#include "widgets/prompts.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>

namespace {

Q_LOGGING_CATEGORY(window_log, "zel.simrec.window", QtWarningMsg)

constexpr char window_type[] = "SimRecVideo";
constexpr int update_rate_ms = 250;
constexpr int lowest_video_height = 30;
constexpr QPoint initial_position(50, 50);
constexpr QSize initial_size(240, 200);

std::vector<ZelSimRecIf*> simrec_interfaces()
{
    std::vector<ZelSimRecIf*> found;
    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        // The type name is what justifies the static_cast below; no other check is made.
        if (interface->type_name() == ZelSimRecIf::type_key)
            found.push_back(static_cast<ZelSimRecIf*>(interface));
    }
    return found;
}

} // namespace

// Starts with the first interface found, if there is one. The combo box is still empty at that
// moment, so update_source_list comes last to fill it and select the entry.
ZelSimRecVideo::ZelSimRecVideo(QWidget* parent)
    : ZelDataWindow(window_type, parent), source_(new QComboBox), video_(new ZelVideoView(this))
{
    set_update_rate(update_rate_ms);
    set_help_id("VideoWindow");
    video_->setObjectName("qvideo_window");
    video_->setMinimumHeight(lowest_video_height);

    source_->setObjectName("source");
    source_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar().add_widget(source_, tr("SimRec Interface"));
    // Qt emits activated only when the user picks an entry. Filling the list or selecting a text
    // from code therefore does not come back here and change the interface.
    connect(source_, qOverload<int>(&QComboBox::activated), this, &ZelSimRecVideo::combo_selection_changed);
    toolbar().add_separator();
    create_standard_buttons();
    set_main_widget(video_);

    const std::vector<ZelSimRecIf*> interfaces = simrec_interfaces();
    if (!interfaces.empty())
        set_simrec_if(interfaces.front());
    move(initial_position);
    resize(initial_size);
    state_changed();
    update_source_list();
}

// Unregisters the window while the view still exists: Qt deletes child widgets later, in the base
// class destructor, and the interface was given a pointer to the view's output.
ZelSimRecVideo::~ZelSimRecVideo()
{
    set_simrec_if(nullptr);
}

void ZelSimRecVideo::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    // Stores the unique name, by which read_configuration looks the interface up, and not the
    // display name; without an interface the string is empty.
    group.write_string("srif", interface_ ? interface_->name() : QString());
}

// A stored name that matches no interface leaves the present choice as it is.
void ZelSimRecVideo::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    const QString name = group.read_string("srif");
    for (ZelSimRecIf* interface : simrec_interfaces()) {
        if (interface->name() == name) {
            set_simrec_if(interface);
            break;
        }
    }
}

// Choosing the present interface again does nothing, so a window is not registered twice in a row.
// The old interface must be told before interface_ is overwritten, as the pointer to it is gone
// afterwards. Null only unregisters and leaves the combo box untouched.
void ZelSimRecVideo::set_simrec_if(ZelSimRecIf* interface)
{
    if (interface == interface_)
        return;
    if (interface_)
        interface_->unregister_video_window(this);
    interface_ = interface;
    if (interface_) {
        combo_select_text(source_, interface_->display_name());
        interface_->register_video_window(this, &video_->output());
    }
    state_changed();
}

// Rebuilds entries and names in step, then selects the present interface again, because clearing
// the combo box loses the selection.
void ZelSimRecVideo::update_source_list()
{
    source_->clear();
    source_names_.clear();
    source_->addItem(QString());
    for (ZelSimRecIf* interface : simrec_interfaces()) {
        source_->addItem(interface->display_name());
        source_names_.append(interface->name());
    }
    if (interface_)
        combo_select_text(source_, interface_->display_name());
    state_changed();
}

// With two names, index 2 gives source_names_[1], while -1, 0 and 3 give null. The name is looked
// up anew on each call, so no pointer to an interface is kept for the entries.
ZelSimRecIf* ZelSimRecVideo::interface_at(int index) const
{
    if (index < 1 || index > source_names_.size())
        return nullptr;
    return dynamic_cast<ZelSimRecIf*>(ZelSignalIf::find_by_name(source_names_[index - 1]));
}

void ZelSimRecVideo::combo_selection_changed(int index)
{
    set_simrec_if(interface_at(index));
    if (interface_)
        qCDebug(window_log, "ZelSimRecVideo::combo_selection_changed: id=%d, %s %d", index,
                qUtf8Printable(interface_->type_name()), interface_->instance_number());
}

// A window without a source takes the new interface at once; one that has a source keeps it. An
// interface of another type fails the cast and is not taken.
void ZelSimRecVideo::add_interface(const QString& interface_name)
{
    if (!interface_) {
        if (auto* interface = dynamic_cast<ZelSimRecIf*>(ZelSignalIf::find_by_name(interface_name)))
            set_simrec_if(interface);
    }
    update_source_list();
}

void ZelSimRecVideo::remove_interface(const QString& interface_name)
{
    ZelDataWindow::remove_interface(interface_name);
    // Detaches while the interface still exists, since set_simrec_if calls into it to unregister.
    if (interface_ && interface_->name() == interface_name)
        set_simrec_if(nullptr);
    // The name has to go before the entries are rebuilt from this list. Calling update_source_list
    // here would bring the interface back, as it asks for all that are listed.
    source_names_.removeAll(interface_name);
    // The interface is still listed, and goes only after this.
    source_->clear();
    source_->addItem(QString());
    for (const QString& name : std::as_const(source_names_)) {
        if (const ZelSignalIf* interface = ZelSignalIf::find_by_name(name))
            source_->addItem(interface->display_name());
    }
    if (interface_)
        combo_select_text(source_, interface_->display_name());
    state_changed();
}

// The display name may have changed, so the entries are rebuilt whichever interface it was.
void ZelSimRecVideo::interface_configuration_changed(const QString& /*interface_name*/)
{
    state_changed();
    update_source_list();
}

void ZelSimRecVideo::state_changed()
{
    source_->setEnabled(!is_running());
    // Pause holds the picture, as it holds what other windows show; the video plays on.
    video_->set_held(is_running() && is_paused());
}

void ZelSimRecVideo::show_context_menu(const QPoint& position)
{
    QMenu menu(this);
    menu.addAction(tr("Properties"), this, &ZelDataWindow::open_properties_dialog)->setEnabled(!is_running());
    add_workspace_action(menu);
    menu.addSeparator();
    QMenu* sources = menu.addMenu(tr("SIMREC Interface"));
    sources->setEnabled(!is_running());
    // Starts at 1 to leave out the empty entry, so the menu offers no way to detach. The index is
    // that of the combo box, which lets combo_selection_changed treat both alike.
    for (int index = 1; index < source_->count(); ++index) {
        QAction* entry = sources->addAction(source_->itemText(index));
        entry->setCheckable(true);
        entry->setChecked(index == source_->currentIndex());
        connect(entry, &QAction::triggered, this, [this, index] { combo_selection_changed(index); });
    }
    QAction* pause = menu.addAction(tr("Pause"));
    pause->setEnabled(is_running());
    if (pause_button())
        connect(pause, &QAction::triggered, pause_button(), &QToolButton::toggle);
    user_prompts().run_menu(menu, position);
}

void ZelSimRecVideo::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event keeps Qt from passing it on to the parent widget.
    show_context_menu(event->globalPos());
    event->accept();
}

void ZelSimRecVideo::resizeEvent(QResizeEvent* event)
{
    ZelDataWindow::resizeEvent(event);
    // Passes on the size of the view, not of the window, which also holds the tool bar.
    if (interface_)
        interface_->resize_video_window(this, video_->size());
}

// The type is registered under the same window_type that the constructor gives its base class, so
// the two cannot differ.
void register_simrec_video_window()
{
    DataWindowType::append({.name = window_type,
                            .menu_text = ZelSimRecVideo::tr("SimRecVideo"),
                            .title = ZelSimRecVideo::tr("Display Video Data of SimRec Interface"),
                            .description = ZelSimRecVideo::tr("Display Video Data of SimRec Interface"),
                            .icon = ":/icons/simrec_video.svg",
                            // It shows nothing without a SimRec interface, and the tool bar has no room to spare.
                            .flags = DataWindowType::menu_only,
                            .factory = make_data_window<ZelSimRecVideo>});
}
