#pragma once

#include "interfaces/runtime_host.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class PhWorkspace;
class PnxConfigGroup;

/// The configuration's descriptions of whole networks, FIBEX or AUTOSAR, read into one workspace from which
/// interfaces take channels by "fibex://" references.
class ZelGlobalDescriptions {
    Q_DECLARE_TR_FUNCTIONS(ZelGlobalDescriptions)

public:
    /// The readers report to the host's message window.
    explicit ZelGlobalDescriptions(ZelRuntimeHost& host);
    ~ZelGlobalDescriptions();

    const QStringList& files() const { return files_; }
    std::vector<ZelFibexChannel> channels() const;
    /// Null without files.
    const PhWorkspace* workspace() const { return workspace_.get(); }
    /// Fills the cluster from one of them and answers the result; nothing without files.
    std::optional<int> load_reference(const QString& reference, CANdbCluster& cluster, CANdbLogSink& log) const;

    /// Takes these files and reads them in order. One that fails leaves what the others hold.
    void load(const QStringList& files);
    void rebase_file_paths(const QString& old_directory, const QString& new_directory);

    void read_configuration(const PnxConfigGroup& defaults);
    void write_configuration(PnxConfigGroup& defaults) const;

private:
    void read_global_description_file(const QString& file_name);

    ZelRuntimeHost& host_;
    QStringList files_;
    std::unique_ptr<PhWorkspace> workspace_; ///< null without files
};
