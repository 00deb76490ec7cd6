#include "core/sys_log.h"

#include "core/sys_if.h"

#include <utility>

namespace {
std::atomic<int> next_number = 1;
}

ZelSysLog::ZelSysLog(QString name) : name_(std::move(name)), number_(next_number++) {}

ZelSysLog::~ZelSysLog()
{
    remove_window();
}

void ZelSysLog::add_column(const QString& name, const QString& description, int width)
{
    columns_.push_back({name, description, width});
}

void ZelSysLog::create_window()
{
    ZelSysIf::global().create_log_window(*this);
}

void ZelSysLog::remove_window()
{
    ZelSysIf::global().remove_log_window(*this);
}

void ZelSysLog::add_line(const ZelRtLog::Texts& texts)
{
    const std::lock_guard lock(view_mutex_);
    if (view_)
        view_->add_line(0, texts);
}

ZelRtLog* ZelSysLog::create_view(QWidget* parent)
{
    auto* view = new ZelRtLog(parent);
    view->set_column_count(int(columns_.size()));
    for (int index = 0; const Column& column : columns_)
        view->set_column(index++, column.name, column.description, column.width);
    view->apply_format();
    // The message window may go before the log does.
    connect(view, &ZelRtLog::about_to_be_deleted, this, &ZelSysLog::take_view, Qt::DirectConnection);

    const std::lock_guard lock(view_mutex_);
    return view_ = view;
}

ZelRtLog* ZelSysLog::take_view()
{
    const std::lock_guard lock(view_mutex_);
    return std::exchange(view_, nullptr);
}
