#pragma once

#include <QString>

#include <deque>
#include <functional>

class PnxConfigGroup;
class QWidget;
class ZelDataWindow;

/// A kind of data window. Fill it with designated initialisers and `append` it at program start.
struct DataWindowType {
    enum Flag {
        opened_by_default = 1,    ///< a new configuration has one
        in_current_workspace = 2, ///< whichever workspace its configuration names
        single_instance = 4,
        menu_only = 8, ///< offered by the Window menu, not by a button of the main tool bar
    };
    /// Makes a window and, when `group` is not null, lets it read its configuration.
    using Factory = std::function<ZelDataWindow*(const PnxConfigGroup* group, QWidget* parent)>;

    QString name; ///< also the name of its groups in a configuration file
    QString menu_text{};
    QString title{};
    QString description{};
    QString icon{}; ///< a resource path
    int flags = 0;
    Factory factory{};

    /// Adds a type behind the others. A name that is already registered keeps its entry.
    static void append(DataWindowType type);
    /// In order of registration, which is also the order of the menus.
    static const std::deque<DataWindowType>& types();
    /// Case-sensitive; null for an unknown name.
    static const DataWindowType* find(const QString& name);

    /// A window that is neither placed nor connected yet; null for an unknown name or a second single instance.
    static ZelDataWindow* create_window(const QString& name, const PnxConfigGroup* group, QWidget* parent);
};

/// The factory of a window class whose constructor takes the parent.
template <class Window>
ZelDataWindow* make_data_window(const PnxConfigGroup* group, QWidget* parent)
{
    auto* window = new Window(parent);
    if (group)
        window->read_configuration(*group);
    window->state_changed();
    return window;
}

/// Opens a window in the main window, from its configuration group or with its defaults: makes it, puts it into its
/// workspace or detaches it, connects it to the measurement and the interfaces, and shows it. The workspace, or the
/// main window, owns it. Null when no window was made.
ZelDataWindow* open_data_window(const QString& type_name, const PnxConfigGroup* group = nullptr);
