#include "windows/replay/replay_row.h"

#include "can/can_if.h"
#include "config/config_group.h"

ReplayRow::ReplayRow() : ZelActionRow(std::make_unique<CanReplayFile>()) {}

QString ReplayRow::text(int column) const
{
    switch (column) {
    case channel_column: return channel_text(file().channel());
    case channel2_column: return channel_text(file().second_channel());
    case file_column: return filename_;
    case timing_column: return timing_text(file().timing());
    case mode_column: return mode_text(mode_);
    default: return {};
    }
}

QString ReplayRow::timing_text(int timing)
{
    switch (timing) {
    case CanReplayFile::file_timing: return tr("File Timing");
    case CanReplayFile::one_message: return tr("One Message");
    default: return QString::number(timing);
    }
}

QString ReplayRow::mode_text(int mode)
{
    switch (mode) {
    case endless: return tr("Endless");
    case one_shot: return tr("One Shot");
    default: return tr("Invalid");
    }
}

void ReplayRow::set_filename(const QString& filename)
{
    filename_ = filename;
    file().set_filename(filename);
}

void ReplayRow::set_timing_text(const QString& text)
{
    int timing = text.toInt();
    for (const int named : {CanReplayFile::file_timing, CanReplayFile::one_message}) {
        if (text == timing_text(named))
            timing = named;
    }
    file().set_timing(timing);
}

void ReplayRow::set_mode(int mode)
{
    mode_ = mode;
    file().set_endless(mode == endless);
}

void ReplayRow::replace_interface(const QString& name, ZelCanIf* replacement)
{
    ZelActionRow::replace_interface(name, replacement);
    if (has_name(file().second_channel(), name))
        file().set_second_channel(replacement);
}

void ReplayRow::write_configuration(PnxConfigGroup& group) const
{
    group.write_string_twice("filename", filename_);
    group.write_int("timing", file().timing());
    group.write_int("mode", mode_ == endless ? endless : one_shot);
    if (const ZelCanIf* channel = file().channel())
        group.write_string("canif", channel->name());
    if (const ZelCanIf* channel = file().second_channel())
        group.write_string("canif2", channel->name());
    ZelActionRow::write_configuration(group);
}

void ReplayRow::read_configuration(const PnxConfigGroup& group)
{
    set_filename(group.read_string("filename"));
    file().set_timing(group.read_int("timing"));
    set_mode(group.read_int("mode"));
    set_channel(ZelCanIf::find_can_interface(group.read_string("canif")));
    file().set_second_channel(ZelCanIf::find_can_interface(group.read_string("canif2")));
    ZelActionRow::read_configuration(group);
}
