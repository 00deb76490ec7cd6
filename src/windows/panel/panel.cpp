// The panel as a window: its controls, its items, its file name and the questions before it closes.

#include "windows/panel/panel.h"

#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "core/sys_if.h"
#include "interfaces/scripting/script_library.h"
#include "widgets/prompts.h"
#include "windows/panel/canvas.h"
#include "windows/panel/editor.h"
#include "windows/panel/item_directory.h"
#include "windows/panel/item_type.h"
#include "windows/panel/panel_item.h"
#include "windows/panel/properties/dialog_control_properties.h"

#include <QKeyEvent>

namespace {

constexpr char window_type[] = "panel";
constexpr int default_update_rate_ms = 250;
constexpr QRect initial_geometry(50, 50, 480, 300);
/// A panel with more items than this is not dropped without a question.
constexpr size_t trivial_item_count = 5;

ZelDataWindow* create_panel_window(const PnxConfigGroup* group, QWidget* parent)
{
    auto* panel = static_cast<ZelPanel*>(make_data_window<ZelPanel>(group, parent));
    // A panel without items opens for editing, while one restored with items keeps the state it
    // was created with.
    if (panel->items().empty())
        panel->set_locked(false);
    return panel;
}

} // namespace

ZelPanel::ZelPanel(QWidget* parent) : ZelDataWindow(window_type, parent)
{
    set_help_id("PanelWindow");
    set_update_rate(default_update_rate_ms);
    // The canvas and the editor must exist before the tool bar: checking its grid button runs
    // state_changed, which uses both.
    canvas_ = new ZelPanelWindow(*this);
    editor_ = std::make_unique<ZelPanelEditor>(*this);
    create_tool_bar();
    set_main_widget(canvas_);
    setGeometry(initial_geometry);
}

ZelPanel::~ZelPanel()
{
    // The canvas asks the editor and the items, so it must not be painted or clicked once they are gone.
    canvas_->hide();
    // Items are unregistered while they still exist, and destroyed while the canvas, the parent of
    // their widgets, is still there. Deleting the canvas first would take the widgets away from
    // under them.
    editor_.reset();
    for (const auto& item : items_)
        unregister_panel_item(*item);
    items_.clear();
    delete canvas_;
}

void ZelPanel::create_tool_bar()
{
    ZelToolBar& bar = toolbar();
    open_button_ = bar.add_button("panel_open", tr("<p><h3>Open</h3>Open file with panel description.</p>"), this,
                                  [this] { read_panel_from_file(); });
    save_button_ = bar.add_button("panel_save", tr("<p><h3>Save</h3>Save panel description to disk file.</p>"), this,
                                  [this] { save_panel_to_file(); });
    bar.add_separator();
    grid_button_ = bar.add_toggle("panel_grid", tr("<p><h3>Grid</h3>Show grid.</p>"), this, &ZelPanel::state_changed);
    lock_button_ = bar.add_toggle("panel_locked", tr("<p><h3>Lock</h3>Lock/Unlock panel for modification.</p>"), this,
                                  &ZelPanel::state_changed);
    // This is a copy of the button's icon, so it has to be set again after the second picture is
    // added. The "On" picture is the open lock, since a checked button means unlocked.
    QIcon lock_icon = lock_button_->icon();
    lock_icon.addFile(":/icons/panel_unlocked.svg", {}, QIcon::Normal, QIcon::On);
    lock_button_->setIcon(lock_icon);
    bar.add_separator();
    create_standard_buttons();
    // Comes last because it triggers state_changed, which needs all four buttons.
    grid_button_->setChecked(true);
}

ZelPanelItem* ZelPanel::insert_new_item(const QString& type_name)
{
    // An unknown type name inserts nothing and gives null.
    const ZelPanelItemType* type = find_panel_item_type(type_name);
    return type ? &insert_new_item(*type) : nullptr;
}

ZelPanelItem& ZelPanel::insert_new_item(const ZelPanelItemType& type)
{
    // The list owns the item. The reference stays valid when the list grows, because only the
    // pointers to the items move.
    ZelPanelItem& item = *items_.emplace_back(type.create(canvas_));
    item.widget()->move(0, 0);
    editor_->watch(item);
    canvas_->item_inserted();
    return item;
}

// The item must belong to this panel, since the search result is used without a test. The
// reference is dead once this returns.
void ZelPanel::delete_item(ZelPanelItem& item)
{
    editor_->forget(item);
    unregister_panel_item(item);
    // The list is in order again before the widget goes, which sends events.
    const auto position = std::ranges::find(items_, &item, &std::unique_ptr<ZelPanelItem>::get);
    // Taking ownership out of the list delays the item's destruction to the end of the method,
    // after the list and the canvas are up to date.
    const std::unique_ptr<ZelPanelItem> removed = std::move(*position);
    items_.erase(position);
    canvas_->update();
}

void ZelPanel::show_property_dialog_for_selected_item()
{
    if (editor_->selection().empty())
        return;
    // Handles only the first of several selected items. Cancelling the dialog leaves both the item
    // and the changed mark as they were.
    ZelSysIf::global().while_idle([this] {
        ZelPanelItem& item = *editor_->selection().front();
        ZelDialogControlProperties dialog(this);
        dialog.fill_from_item(item);
        if (run_dialog(dialog)) {
            dialog.apply_to_item(item);
            set_changed(true);
        }
    });
}

bool ZelPanel::is_locked() const
{
    // The button is inverted: checked means unlocked, so its initial unchecked state is a locked
    // panel.
    return !lock_button_->isChecked();
}

void ZelPanel::set_locked(bool locked)
{
    lock_button_->setChecked(!locked);
}

bool ZelPanel::is_grid_on() const
{
    return grid_button_->isChecked();
}

void ZelPanel::set_changed(bool changed)
{
    changed_ = changed;
    // A panel with a writable file only remembers the change, and query_close asks about saving
    // it. Any other panel lives in the configuration, which has to be told at once.
    if (!changed || can_save_to_file())
        return;
    // The name can only be that of a ".cnp" file here. It is dropped with the first change, so the
    // message appears once and later changes go straight to the configuration.
    if (const QString imported = std::exchange(filename_, {}); !imported.isEmpty())
        info(tr("The panel differs from '%1' and is stored in the configuration from now on.").arg(imported));
    emit configuration_changed();
}

// Brings buttons, editor and canvas in line with the current mode, and has to run after anything
// that affects it, such as a new file name. The lock button depends on running alone, as otherwise
// a locked panel could not be unlocked.
void ZelPanel::state_changed()
{
    const bool editable = is_editable();
    open_button_->setEnabled(editable);
    save_button_->setEnabled(editable && can_save_to_file());
    grid_button_->setEnabled(editable);
    lock_button_->setEnabled(!is_running());
    if (!editable)
        editor_->end_editing();
    canvas_->set_editable(editable);
}

void ZelPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        editor_->delete_selected_item();
    // The base class gets every key, including Delete after the editor has handled it.
    ZelDataWindow::keyPressEvent(event);
}

bool ZelPanel::can_save_to_file() const
{
    // Files ending in ".cnp", in upper or lower case, can be a panel's source but are not written
    // back.
    return !filename_.isEmpty() && !filename_.endsWith(".cnp", Qt::CaseInsensitive);
}

QString ZelPanel::file_caption(const QString& file_name)
{
    return tr("Panel <%1>").arg(file_name);
}

void ZelPanel::update_caption()
{
    if (can_save_to_file())
        setCaption(file_caption(filename_));
    else if (filename_.isEmpty())
        setCaption(type_name() + ' ' + QString::number(index()));
}

void ZelPanel::set_filename(const QString& name)
{
    if (name == filename_)
        return;
    // Assigned before the notifications, because the caption, the save button and listeners to the
    // signal depend on the new name.
    filename_ = name;
    emit configuration_changed();
    update_caption();
    state_changed();
}

void ZelPanel::clear_filename()
{
    set_filename({});
}

void ZelPanel::store_in_file()
{
    save_panel_to_file();
    emit configuration_changed();
    state_changed();
}

bool ZelPanel::query_close()
{
    // Without a writable file there is nothing to save here; the loss of such a panel is asked
    // about in confirm_loss_of_items.
    if (!changed_ || !can_save_to_file())
        return true;

    enum Answer { yes, no, cancel };
    const MessagePrompt prompt{
        .icon = MessagePrompt::Icon::warning,
        .title = tr("Warning"),
        .text = tr("Panel has been changed.\nSave panel settings to file '%1' before closing ?\n").arg(filename_),
        .buttons = {tr("Yes"), tr("No"), tr("Cancel")},
        .default_button = yes,
        .escape_button = cancel,
    };
    const int answer = user_prompts().ask(this, prompt);
    // "Yes" agrees to closing only if the file was written, so a failed save keeps the window
    // open. "No" closes without saving, and "Cancel" refuses.
    return answer == no || (answer == yes && save_panel_to_file());
}

bool ZelPanel::accept_close()
{
    // While running, closing is always refused; a window that starts hidden is hidden instead.
    if (is_running()) {
        if (is_startup_hidden())
            hide();
        return false;
    }
    // The framework closes a window only after `query_close` has agreed.
    return !is_open() || (query_close() && confirm_loss_of_items());
}

bool ZelPanel::confirm_loss_of_items()
{
    // Five items go without a question, six bring it up. Both the default and the Escape button
    // cancel, so a hasty key press loses nothing.
    if (can_save_to_file() || items_.size() <= trivial_item_count)
        return true;

    enum Answer { close_it, cancel };
    const MessagePrompt prompt{
        .icon = MessagePrompt::Icon::warning,
        .title = tr("Warning"),
        .text = tr("Are you really sure that you want to close this Window.\n"
                   "The contents of this Panel will be lost!\n"),
        .buttons = {tr("Yes, Close it"), tr("Cancel")},
        .default_button = cancel,
        .escape_button = cancel,
    };
    return user_prompts().ask(this, prompt) == close_it;
}

void register_panel_window()
{
    // The macros only mark the texts for translation, so the type stores them untranslated. The
    // same identifier names the window type and its script extension.
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Panel"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Panel Window"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Create your own windows"),
        .icon = ":/icons/window_panel.svg",
        .factory = create_panel_window,
    });
    register_script_extension(window_type, ZelPanel::add_script_natives);
}
