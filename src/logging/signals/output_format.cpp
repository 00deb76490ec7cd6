/*
 * Holds the process-wide list of formats in the order of their registration and makes writers from
 * it. Lookups by name or index return pointers into that list, and create_writer() leaves such a
 * pointer in the writer, which later finds its options editor through it.
 */
#include "logging/signals/output_format.h"

#include "logging/signals/output_writer.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A deque, because writers point to their entries.
std::deque<OutputFormat>& registry()
{
    static std::deque<OutputFormat> formats;
    return formats;
}

OutputFormat* entry_named(const QString& name)
{
    const auto found = std::ranges::find(registry(), name, &OutputFormat::name);
    return found == registry().end() ? nullptr : &*found;
}

} // namespace

OutputFormat::OutputFormat(QString name, QString extension, QString description, Factory factory)
    : name_(std::move(name)), extension_(std::move(extension)), description_(std::move(description)), factory_(factory)
{
}

QString OutputFormat::description() const
{
    // Translated at each call, so the text follows the translators installed at that moment;
    // description_ itself stays the source text.
    return QCoreApplication::translate("OutputFormat", description_.toUtf8().constData());
}

std::unique_ptr<OutputWriter> OutputFormat::create_writer() const
{
    auto writer = factory_ ? factory_() : nullptr;
    // The writer keeps the address of this object, so call this on a registry entry and not on a
    // temporary copy.
    if (writer)
        writer->format_ = this;
    return writer;
}

void OutputFormat::append(OutputFormat format)
{
    if (find(format.name()))
        return;
    // The size before the insertion is the new entry's position: the first format gets 0.
    format.index_ = static_cast<int>(registry().size());
    registry().push_back(std::move(format));
}

void OutputFormat::set_options_editor(const QString& name, OptionsEditor editor)
{
    if (OutputFormat* format = entry_named(name))
        format->options_editor_ = editor;
}

const std::deque<OutputFormat>& OutputFormat::all()
{
    return registry();
}

const OutputFormat* OutputFormat::find(const QString& name)
{
    return entry_named(name);
}

const OutputFormat* OutputFormat::find_by_index(int index)
{
    return index >= 0 && index < std::ssize(registry()) ? &registry()[static_cast<size_t>(index)] : nullptr;
}
