#pragma once

#include <QString>

#include <deque>
#include <memory>

class OutputWriter;
class QWidget;

/// An entry of the registry of measurement file formats. The registry is filled at start-up and only read afterwards.
class OutputFormat {
public:
    using Factory = std::unique_ptr<OutputWriter> (*)();
    /// Lets the user edit a writer's options, modally.
    using OptionsEditor = void (*)(OutputWriter& writer, QWidget* parent);

    OutputFormat(QString name, QString extension, QString description, Factory factory);

    /// The key by which configurations store the format.
    const QString& name() const { return name_; }
    /// Without the dot.
    const QString& extension() const { return extension_; }
    /// Translated.
    QString description() const;
    /// The position in the registry.
    int index() const { return index_; }
    OptionsEditor options_editor() const { return options_editor_; }

    /// A writer with the default options; null when the format has no factory.
    std::unique_ptr<OutputWriter> create_writer() const;

    /// Adds a format behind the others. A name that is already registered keeps its entry.
    static void append(OutputFormat format);
    static void set_options_editor(const QString& name, OptionsEditor editor);

    static const std::deque<OutputFormat>& all();
    /// Case-sensitive; null for an unknown name.
    static const OutputFormat* find(const QString& name);
    static const OutputFormat* find_by_index(int index);

private:
    QString name_;
    QString extension_;
    QString description_;
    Factory factory_;
    OptionsEditor options_editor_ = nullptr;
    int index_ = -1;
};
