#include "diag/windows/memory_window.h"

#include "base/memory_image.h"
#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "diag/windows/window_menu.h"
#include "interfaces/signal_if.h"
#include "widgets/hex_edit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>

namespace {

constexpr char window_type[] = "MemoryWindow";
constexpr int update_rate_ms = 250;
constexpr char sif_key[] = "sif";

MemoryImage* image_of(ZelSignalIf* interface)
{
    return interface ? interface->memory_image() : nullptr;
}

} // namespace

ZelMemoryWindow::ZelMemoryWindow(QWidget* parent)
    : ZelDataWindow(window_type, parent), interface_combo_(new QComboBox(this)), choice_(*interface_combo_)
{
    set_update_rate(update_rate_ms);
    set_help_id("MemoryWindow");

    auto* form = new QWidget(this);
    form->setObjectName("memory_window");
    form->setWindowTitle(tr("Memory Contents"));
    auto* layout = new QVBoxLayout(form);
    auto* page_line = new QHBoxLayout;
    page_line->setSpacing(6);
    page_line->addWidget(new QLabel(tr("Page:"), form));
    page_combo_ = new QComboBox(form);
    page_combo_->setObjectName("cb_mem_page");
    page_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    page_line->addWidget(page_combo_);
    page_line->addStretch();
    layout->addLayout(page_line);
    layout->addWidget(new QLabel(tr("Memory Contents"), form));
    hex_view_ = new QHexEdit(form, "he_mem_buffer");
    layout->addWidget(hex_view_, 1);
    connect(page_combo_, &QComboBox::textActivated, this, &ZelMemoryWindow::select_page);

    interface_combo_->setObjectName("interface_combo");
    interface_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar().add_widget(interface_combo_,
                         tr("<p><h3>Select Interface Object</h3>Allows you to select the interface from which memory "
                            "contents should be displayed.</p>"));
    connect(interface_combo_, qOverload<int>(&QComboBox::activated), this, &ZelMemoryWindow::combo_selection_changed);
    toolbar().add_separator();
    create_standard_buttons();
    set_main_widget(form);

    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (interface->memory_image()) {
            set_sif(interface);
            break;
        }
    }
    state_changed();
    update_source_list();
}

MemoryImage* ZelMemoryWindow::image() const
{
    return image_of(sif_);
}

void ZelMemoryWindow::write_configuration(PnxConfig& config)
{
    write_base_configuration(config).write_string(sif_key, sif_ ? sif_->name() : QString());
}

void ZelMemoryWindow::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    ZelSignalIf* stored = ZelSignalIf::find_by_name(group.read_string(sif_key, {}));
    if (image_of(stored))
        set_sif(stored);
}

void ZelMemoryWindow::state_changed()
{
    page_combo_->setEnabled(sif_ != nullptr);
}

void ZelMemoryWindow::set_sif(ZelSignalIf* interface)
{
    if (interface == sif_)
        return;
    sif_ = interface;
    if (sif_)
        choice_.select(*sif_);
    update_memory_pages();
    state_changed();
}

void ZelMemoryWindow::update_memory_pages()
{
    page_combo_->clear();
    hex_view_->set_page(nullptr);
    const MemoryImage* memory = image();
    if (!memory)
        return;
    for (const auto& page : memory->pages())
        page_combo_->addItem(page->name());
    hex_view_->set_page(memory->first_page());
}

void ZelMemoryWindow::select_page(const QString& name)
{
    const MemoryImage* memory = image();
    hex_view_->set_page(memory ? memory->find_page_by_name(name) : nullptr);
    hex_view_->setFocus();
}

void ZelMemoryWindow::update_source_list(const QString& leaving)
{
    choice_.fill([](ZelSignalIf& interface) { return interface.memory_image() != nullptr; }, sif_, leaving);
    state_changed();
}

void ZelMemoryWindow::combo_selection_changed(int index)
{
    set_sif(choice_.at(index));
}

void ZelMemoryWindow::add_interface(const QString& interface_name)
{
    if (!sif_) {
        ZelSignalIf* added = ZelSignalIf::find_by_name(interface_name);
        if (image_of(added))
            set_sif(added);
    }
    update_source_list();
}

void ZelMemoryWindow::remove_interface(const QString& interface_name)
{
    // The page goes with the interface, so the view lets go of it here.
    if (sif_ && sif_->name() == interface_name)
        set_sif(nullptr);
    ZelDataWindow::remove_interface(interface_name);
    update_source_list(interface_name);
}

void ZelMemoryWindow::interface_configuration_changed(const QString& /*interface_name*/)
{
    // The interface may have rebuilt its pages, whichever it is.
    update_memory_pages();
    update_source_list();
}

void ZelMemoryWindow::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = run_interface_window_menu(*this, *interface_combo_, event->globalPos());
    if (index >= 0)
        combo_selection_changed(index);
}

void register_memory_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Memory"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Display memory contents"),
        .description = QT_TRANSLATE_NOOP("DataWindowType", "Display memory contents"),
        .icon = ":/icons/window_memory.svg",
        .factory = make_data_window<ZelMemoryWindow>,
    });
}
