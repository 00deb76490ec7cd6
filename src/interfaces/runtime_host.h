#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CANdbCluster;
class CANdbLogSink;
class PhWorkspace;
class QEvent;
class QWidget;

enum class ZelLogLevel { info = 2, warning = 3, error = 4 };

enum class ZelReloadAnswer { yes, no, cancel };

/// An open data window as the runtime knows it.
struct ZelHostWindow {
    QString identifier;
    QPointer<QObject> window;
};

/// What a reference "fibex://<project>::<channel>" names.
struct ZelFibexChannel {
    QString project;
    QString channel;
};

/// What the runtime needs from the application around it. The main window is the host; tests supply their own.
class ZelRuntimeHost {
public:
    virtual ~ZelRuntimeHost() = default;

    /// Writes to the message window; a line ends with "\n". Called from any thread.
    virtual void log_message(ZelLogLevel level, const QString& text) = 0;

    /// Queues one of the events of "interfaces/runtime_events.h" for the GUI thread. Called from any thread.
    virtual void post_event(std::unique_ptr<QEvent> event) = 0;

    /// Asks in a warning box with the buttons `yes_text`, "No" and "Cancel" whether to reload a changed file.
    virtual ZelReloadAnswer ask_reload(const QString& question, const QString& yes_text) = 0;

    /// Under remote control nobody is there to answer a question.
    virtual bool is_remote_controlled() const = 0;

    virtual std::vector<ZelHostWindow> data_windows() const = 0;

    /// The parent of the interfaces' dialogs; may be null.
    virtual QWidget* dialog_parent() = 0;

    /// The channels of the global description files.
    virtual std::vector<ZelFibexChannel> fibex_channels() const { return {}; }
    /// The global description files as one model, or null while none are loaded.
    virtual const PhWorkspace* description_workspace() const { return nullptr; }
    /// Fills `cluster` from the channel that a "fibex://" reference names in the global description files.
    /// Answers the conversion's result, or nothing when no description is loaded.
    virtual std::optional<int> load_fibex_reference(const QString& reference, CANdbCluster& cluster,
                                                    CANdbLogSink& log) = 0;
};
