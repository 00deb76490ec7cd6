#pragma once

#include "base/recent_list.h"
#include "core/application/service.h"
#include "core/main_window/configuration_document.h"
#include "core/main_window/main_window.h"
#include "support/fake_commands.h"
#include "support/fake_interface.h"
#include "support/fake_prompts.h"
#include "support/files.h"
#include "support/gui.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <gmock/gmock.h>

namespace test_support {

/// While it lives it collects the lines of the message window, from all threads.
class MessageRecorder {
public:
    MessageRecorder()
    {
        QLoggingCategory::setFilterRules("zel.messages=true");
        former_handler_ = qInstallMessageHandler(&record);
    }
    ~MessageRecorder()
    {
        qInstallMessageHandler(former_handler_);
        QLoggingCategory::setFilterRules({});
        lines_.clear();
    }

    bool logged(const QString& text) const
    {
        const std::lock_guard lock(mutex_);
        return !lines_.filter(text).isEmpty();
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (qstrcmp(context.category, "zel.messages") != 0)
            return former_handler_(type, context, text);
        const std::lock_guard lock(mutex_);
        lines_.append(text);
    }

    static inline QtMessageHandler former_handler_ = nullptr;
    static inline std::mutex mutex_;
    static inline QStringList lines_;
};

/// A shown main window without a configuration. Register the types that it is to offer in `SetUpTestSuite`.
class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() { main.show(); }
    ~MainWindowTest() override
    {
        ZelSysIf::global().set_remote_controlled(false);
        QDir::setCurrent(former_directory_);
    }

    /// Writes the configuration to a file of that name, and loads it.
    void load(const QByteArray& text, const QString& name = "test.zel")
    {
        main.document().set_modified(false);
        main.load_configuration(directory.write(name, text));
    }

    /// The entry that these texts lead to from the menu bar, opening each menu on the way.
    QAction& menu_entry(const QStringList& path)
    {
        QWidget* menu = main.menuBar();
        QAction* entry = nullptr;
        for (const QString& text : path) {
            entry = menu ? find_action(*menu, text) : nullptr;
            if (!entry)
                throw std::runtime_error("no menu entry " + text.toStdString());
            if ((menu = entry->menu()))
                emit entry->menu()->aboutToShow();
        }
        return *entry;
    }

    bool modified() const { return main.document().is_modified(); }

    const QString former_directory_ = QDir::currentPath();
    const ScopedStartupOptions options;
    TempDir directory;
    FakePrompts prompts;
    FakeCommands commands;
    MessageRecorder messages;
    ZelRecentList recent{20};
    ZelService service;
    ZelMain main{recent, service, nullptr};
};

} // namespace test_support
