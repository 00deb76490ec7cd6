#pragma once

#include <QTreeWidget>

#include <optional>
#include <span>
#include <vector>

class ZelSignal;

/// A page of the signal selection dialog. Its items hold names, so they cannot outlive what they refer to.
class SignalSelectListView : public QTreeWidget {
    Q_OBJECT

public:
    /// The tree follows the dotted parts of the names; the list splits them into columns.
    enum class Shape { tree, list };

    struct Choice {
        QString interface_name;
        QString signal_name;
    };

    explicit SignalSelectListView(Shape shape, QWidget* parent = nullptr);

    void add_interface(const QString& interface_name, std::span<const ZelSignal* const> offered);
    /// Sorts the items and sizes the columns.
    void finish_filling();

    /// The signals that are selected or lie below a selected node, from top to bottom.
    std::vector<Choice> selected_signals() const;
    /// Nothing for the node of an interface or a path.
    static std::optional<Choice> signal_of(const QTreeWidgetItem& item);

protected:
    /// Typing a letter scrolls to the first name that begins with it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void add_to_tree(const QString& interface_name, std::span<const ZelSignal* const> offered);

    const Shape shape_;
};
