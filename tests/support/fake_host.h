#pragma once

#include "interfaces/notification.h"
#include "interfaces/runtime_host.h"

#include <QEvent>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace test_support {

/// Stands in for the main window: records log lines, posted events and reload questions.
class FakeHost : public ZelRuntimeHost {
public:
    ZelSignalIfNotification notification{this};

    ZelReloadAnswer reload_answer = ZelReloadAnswer::yes;
    QStringList questions;
    bool remote_controlled = false;
    std::vector<ZelHostWindow> windows;
    /// Unset, there is no global description.
    std::function<int(const QString& reference, CANdbCluster& cluster)> fibex_loader;
    /// Runs on the logging thread before each line is kept.
    std::function<void(const QString& text)> on_log;
    /// What `description_workspace` answers.
    const PhWorkspace* workspace = nullptr;

    /// Everything logged so far, or only what has the given level.
    QString log(std::optional<ZelLogLevel> level = std::nullopt) const
    {
        const std::lock_guard lock(mutex_);
        QString all;
        for (const auto& [text_level, text] : texts_) {
            if (!level || level == text_level)
                all += text;
        }
        return all;
    }
    bool logged(const QString& text) const { return log().contains(text); }
    void clear_log()
    {
        const std::lock_guard lock(mutex_);
        texts_.clear();
    }

    /// The posted events of one class, oldest first. They live as long as the host.
    template <typename Event>
    std::vector<const Event*> events() const
    {
        const std::lock_guard lock(mutex_);
        std::vector<const Event*> found;
        for (const auto& event : events_) {
            if (event->type() == Event::event_type)
                found.push_back(static_cast<const Event*>(event.get()));
        }
        return found;
    }

    void log_message(ZelLogLevel level, const QString& text) override
    {
        if (on_log)
            on_log(text);
        // A copy of its own: ThreadSanitizer cannot see how Qt's library counts the references to a shared text.
        const std::lock_guard lock(mutex_);
        texts_.emplace_back(level, QString(text.constData(), text.size()));
    }
    void post_event(std::unique_ptr<QEvent> event) override
    {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    ZelReloadAnswer ask_reload(const QString& question, const QString& /*yes_text*/) override
    {
        questions.append(question);
        return reload_answer;
    }
    bool is_remote_controlled() const override { return remote_controlled; }
    std::vector<ZelHostWindow> data_windows() const override { return windows; }
    QWidget* dialog_parent() override { return nullptr; }
    const PhWorkspace* description_workspace() const override { return workspace; }
    std::optional<int> load_fibex_reference(const QString& reference, CANdbCluster& cluster, CANdbLogSink&) override
    {
        return fibex_loader ? std::optional(fibex_loader(reference, cluster)) : std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<ZelLogLevel, QString>> texts_;
    std::vector<std::unique_ptr<QEvent>> events_;
};

} // namespace test_support
