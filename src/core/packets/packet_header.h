#pragma once

#include "base/packet.h"
#include "core/packets/packet_text.h"

#include <QHeaderView>

class PnxConfigGroup;
class QStandardItemModel;
class ZelHeaderToolTip;

/// The columns of a packet display: the counter, the time and one for each column of the packets.
class ZelPacketHeader : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int counter_section = 0;
    static constexpr int time_section = 1;
    static constexpr int first_packet_section = 2;

    explicit ZelPacketHeader(QWidget* parent);

    /// Rebuilds the sections, with widths for characters of that many pixels.
    void set_format(const ZelPacketFormat& format, int character_width);
    /// A click on the section of a bytes column changes it.
    ByteMode byte_mode(int column) const { return byte_modes_[column]; }

    void write_columns(PnxConfigGroup& group) const;
    void read_columns(const PnxConfigGroup& group);

signals:
    /// The lines need painting anew.
    void columns_changed();
    /// The user resized or moved a section.
    void layout_edited();

private:
    void define_section(int section, const QString& label, const QString& tip, int width);
    QString label_of(int column) const;
    void header_clicked(int section);
    void header_size_changed();

    QStandardItemModel* labels_;
    ZelHeaderToolTip* tips_;
    ZelPacketFormat format_{0};
    std::vector<ByteMode> byte_modes_;
    bool arranging_ = false; ///< the program, not the user, changes the sections
};
