#pragma once

#include <QWidget>

class QTreeWidget;

/// The panel that lists the open texts. It knows them only by their paths.
class TvaDocumentList : public QWidget {
    Q_OBJECT

public:
    explicit TvaDocumentList(QWidget* parent = nullptr);

public slots:
    void clear();
    /// Puts the item at the end.
    void add_item(const QString& path, bool modified);
    /// Does not count as a choice of the user. Nothing happens for an unknown path.
    void set_active_item(const QString& path);

signals:
    void item_selected(const QString& path);
    void text_up();
    void text_down();

private:
    void selection_changed();

    QTreeWidget* list_;
};
