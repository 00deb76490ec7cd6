#pragma once

#include "logging/signals/output_recorder.h"

#include <QString>

#include <memory>
#include <vector>

class PnxConfigGroup;
class QWidget;
class ZelSignalDisplayEntry;
class ZelSignalDisplayList;

/// A data window's "Log to File": the format and the file that the user chose, and the recording to them.
class ZelSignalOutput {
public:
    ZelSignalOutput();
    ~ZelSignalOutput();

    /// As the user gave it; "$" stands for the start time.
    const QString& destination() const { return destination_; }
    /// Runs the dialog; true when a setting changed.
    bool edit(QWidget* parent);

    /// Records the list's entries, one a column, if a file is chosen. False when it cannot be opened.
    bool start(const ZelSignalDisplayList& list);
    void flush() { recorder_.flush(); }
    void stop();
    /// True once for a recording in which a write has failed.
    bool take_failure() { return recorder_.take_failure(); }

    /// `group` is the window's.
    void write_configuration(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);

private:
    void define_channels(const ZelSignalDisplayList& list);

    QString destination_;
    std::unique_ptr<OutputWriter> writer_;
    OutputRecorder recorder_;
    std::vector<std::shared_ptr<ZelSignalDisplayEntry>> recorded_entries_;
};
