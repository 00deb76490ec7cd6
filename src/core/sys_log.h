#pragma once

#include "core/packets/rt_log.h"

#include <mutex>
#include <vector>

/// A plug-in's own tab of the message window, with columns of its own.
class ZelSysLog : public QObject {
    Q_OBJECT

public:
    explicit ZelSysLog(QString name);
    /// Removes the tab.
    ~ZelSysLog() override;

    const QString& name() const { return name_; }
    /// Counts from 1 and is never used again: the handle that plug-ins get.
    int number() const { return number_; }

    /// Takes effect at the next `create_window`. The width counts characters.
    void add_column(const QString& name, const QString& description, int width);
    void create_window();
    void remove_window();

    /// Does nothing while there is no tab. Any thread.
    void add_line(const ZelRtLog::Texts& texts);

private:
    friend class ZelSysIf;

    struct Column {
        QString name;
        QString description;
        int width;
    };

    ZelRtLog* create_view(QWidget* parent);
    /// When this returns no other thread uses the view any more.
    ZelRtLog* take_view();

    const QString name_;
    const int number_;
    std::vector<Column> columns_;
    std::mutex view_mutex_;
    ZelRtLog* view_ = nullptr;
};
