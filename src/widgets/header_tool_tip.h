#pragma once

#include <QHash>
#include <QObject>

class QHeaderView;

/// Shows a tip of its own for each section of a header, which owns it.
class ZelHeaderToolTip : public QObject {
    Q_OBJECT

public:
    explicit ZelHeaderToolTip(QHeaderView* header);

    void set_tip(int section, const QString& text) { tips_[section] = text; }
    void clear() { tips_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHeaderView* header_;
    QHash<int, QString> tips_;
};
