/*
 * Checks what the reader makes of the protocol sections of a description: XCP, CCP and GMLAN, with
 * their settings, transports, DAQ lists and rasters. The fixture parses the same file anew for
 * each test, and the tests look up parts of the resulting module by name or type and compare them.
 * The last test builds its own small descriptions, because there the order of the sections decides
 * the result.
 */
#include "loaded.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class A2lProtocols : public testing::Test {
protected:
    // Dereferences the result of the lookup unchecked, so the name must be one that the
    // description defines.
    const PhProtocol& protocol(const char* name) const { return *loaded.module().find_protocol(name); }

    Loaded loaded{fixture("protocols.a2l")};
};

} // namespace

TEST_F(A2lProtocols, EachIsMadeOnce)
{
    ASSERT_EQ(loaded.result, PhReader::read_ok);
    // Compares the whole log, so any further message from the reader fails here too.
    EXPECT_THAT(loaded.log.all, ElementsAre("Merging DAQ-Lists ... ", "Delete PhDaqCapabilities"));
    EXPECT_EQ(loaded.module().protocols.count(), 3);
    EXPECT_EQ(protocol("XCP").transports.count(), 4);
    EXPECT_EQ(protocol("CCP").transports.count(), 1);
}

TEST_F(A2lProtocols, XcpProtocolLayer)
{
    const PhProtocol& xcp = protocol("XCP");
    EXPECT_EQ(xcp.protocol_type, PhProtocolType::xcp);
    EXPECT_EQ(xcp.byte_order(), PhByteOrder::little_endian);
    // The elements must keep the order of the file; ElementsAre does not accept them in another
    // one.
    EXPECT_THAT(numbers_of(xcp.find_setting("optional_cmd")->elements()), ElementsAre(0xFB, 0xF4, 0xC7));
    EXPECT_EQ(xcp.find_setting("seed_and_key_external_function")->string_value(), "key.dll");
    // int_of() gives -1 for a setting that was not stored, and no value here is -1, so an absent
    // setting cannot pass as a match. That matters most for the entry that expects 0.
    const std::pair<const char*, int> settings[] = {
        {"t6", 5},      {"max_dto", 8},    {"xcp_byteorder_code", 0},         {"address_granularity", 2},
        {"max_bs", 43}, {"queue_size", 4}, {"slave_block_mode_supported", 1}, {"granularity_odt_entry_size_stim", 4},
    };
    for (const auto& [key, value] : settings)
        EXPECT_EQ(int_of(xcp.find_setting(key)), value) << key;
}

TEST_F(A2lProtocols, XcpDaqListsTakeTheIdentifiersOfTheCanTransport)
{
    const PhDaqCapabilities& daq = *protocol("XCP").daq_capabilities;
    EXPECT_EQ(daq.daq_config_type, PhDaqConfigType::static_lists);
    EXPECT_EQ(daq.identification_field_type, PhIdentificationFieldType::relative_byte);
    EXPECT_EQ(int_of(daq.max_odt_entry_size_daq), 7);
    EXPECT_EQ(daq.timestamp->time_unit, PhTimeUnit::microseconds);
    EXPECT_EQ(daq.timestamp->ticks, 50);
    EXPECT_TRUE(daq.timestamp->fixed);

    EXPECT_EQ(daq.daq_lists.count(), 2);
    // Tests that there is no identifier at all, which differs from a stored identifier of 0. List
    // 1 below does have one, 0x200.
    EXPECT_FALSE(daq.find_daq_list(0)->can_id);
    EXPECT_FALSE(daq.find_daq_list(0)->stim);
    EXPECT_EQ(int_of(daq.find_daq_list(1)->can_id), 0x200);
    EXPECT_EQ(int_of(daq.find_daq_list(1)->event_channel), 4);
    EXPECT_TRUE(daq.find_daq_list(1)->stim);

    const PhRaster& raster = *daq.rasters.find("slow");
    EXPECT_EQ(raster.event_short_name, "");
    EXPECT_EQ(raster.timing->time_unit, PhTimeUnit::milliseconds);
    EXPECT_EQ(raster.timing->ticks, 100);
    // Walks three levels down: the list of sources, the source "slow" and its "source_id". Each
    // find() is dereferenced at once, so a level that is absent crashes the test rather than
    // failing it.
    EXPECT_EQ(int_of(daq.find_property("sources")->elements().find("slow")->elements().find("source_id")), 4);
}

TEST_F(A2lProtocols, XcpTransports)
{
    const PhProtocol& xcp = protocol("XCP");
    const PhTransport& can = *xcp.find_transport(PhTransportType::can);
    EXPECT_EQ(int_of(can.can_id_master), 0x7E0);
    EXPECT_EQ(int_of(can.can_id_slave), 0x7E8);
    EXPECT_EQ(int_of(can.properties->find("bitrate")), 500000);
    // The DAQ capabilities belong to the protocol, and the transport keeps none of its own, even
    // though the lists carry CAN identifiers.
    EXPECT_FALSE(can.has_daq_capabilities());
    EXPECT_EQ(int_of(xcp.find_transport(PhTransportType::udp)->port), 5555);
    EXPECT_EQ(xcp.find_transport(PhTransportType::tcp)->properties->find("hostname")->string_value(), "ecu");

    const PhTransport& flexray = *xcp.find_transport(PhTransportType::flexray);
    EXPECT_EQ(flexray.header_type, 7);
    EXPECT_EQ(int_of(flexray.station_address), 2);
    EXPECT_EQ(int_of(flexray.can_id_master), 123);
    EXPECT_EQ(int_of(flexray.can_id_slave), 124);
    const PhFlxBuffer& buffer = *flexray.flx_buffers.first_element();
    EXPECT_EQ(int_of(buffer.max_flx_len_buf.value), 32);
    // The offset is marked as variable while the slot of the same buffer is fixed, so the flag has
    // to be kept for each value separately.
    EXPECT_TRUE(buffer.offset.variable);
    EXPECT_FALSE(buffer.slot_id.variable);
    EXPECT_EQ(buffer.channel.value, PhFlxChannel::b);
    EXPECT_EQ(buffer.packet_daq, PhPacketAssignment::not_allowed);
}

TEST_F(A2lProtocols, Ccp)
{
    const PhProtocol& ccp = protocol("CCP");
    EXPECT_EQ(ccp.byte_order(), PhByteOrder::big_endian);
    EXPECT_EQ(ccp.daq_capabilities->address_extension_type, PhAddressExtensionType::odt);
    const PhTransport& can = *ccp.find_transport(PhTransportType::can);
    EXPECT_EQ(int_of(can.can_id_master), 0x700);
    EXPECT_EQ(int_of(can.can_id_slave), 0x701);
    EXPECT_EQ(int_of(can.station_address), 0x39);

    // Identifiers are stored as int32_t. 0x98FEF100 is above 0x7FFFFFFF and comes back as
    // -1728122624; the cast to uint32_t restores the value for the comparison.
    EXPECT_EQ(uint32_t(int_of(ccp.daq_lists().find("fast")->can_id)), 0x98FEF100);
    EXPECT_EQ(int_of(ccp.daq_lists().find("fast")->event_channel), 1);
    EXPECT_EQ(int_of(ccp.daq_lists().find("free")->first_pid), 8);
    // The number in the raster's name agrees with its timing: 50 ticks of one microsecond.
    EXPECT_EQ(ccp.rasters().find("50 us")->timing->time_unit, PhTimeUnit::microseconds);
    EXPECT_EQ(ccp.rasters().find("50 us")->timing->ticks, 50);
    // The group refers to its rasters by number, in a list nested inside the group's own elements.
    const PhProperty& group = *ccp.find_setting("event_groups")->elements().find("all");
    EXPECT_THAT(numbers_of(group.elements().find("rasters")->elements()), ElementsAre(1, 2));
    EXPECT_EQ(ccp.find_setting("seed_key_dll_name_cal")->string_value(), "cal.dll");
    EXPECT_EQ(ccp.find_setting("seed_key_dll_name_pgm")->string_value(), "pgm.dll");

    const PhEntity& speed = *loaded.module().entities.find("speed");
    EXPECT_EQ(int_of(speed.address), 0x1000);
    EXPECT_EQ(int_of(speed.address_extension), 5);
}

TEST_F(A2lProtocols, Gmlan)
{
    const PhProtocol& gmlan = protocol("GMLAN");
    EXPECT_EQ(gmlan.byte_order(), PhByteOrder::big_endian);
    EXPECT_EQ(int_of(gmlan.daq_lists().find("medium")->can_id), 0x5E8);
    EXPECT_EQ(int_of(gmlan.rasters().find("medium")->channel), 3);
    EXPECT_EQ(int_of(gmlan.find_setting("packet_id_last")), 0xFE);
    EXPECT_EQ(int_of(gmlan.transports.find("CAN")->can_id_slave), 0x641);
    EXPECT_EQ(int_of(gmlan.transports.find("CAN")->can_id_master), 0x241);
}

// Both sections set the byte order: MOD_COMMON says MSB_FIRST, which is big endian, and the final
// 2 of the TP_BLOB means little endian. Whichever comes later wins.
TEST(A2lProtocolByteOrder, TheLaterOfModuleAndProtocolHolds)
{
    const QByteArray common = " /begin MOD_COMMON \"\" BYTE_ORDER MSB_FIRST /end MOD_COMMON ";
    const QByteArray ccp = "/begin IF_DATA ASAP1B_CCP /begin TP_BLOB 0 0 1 2 3 2 /end TP_BLOB /end IF_DATA";

    // The blob comes second and changes big endian (1) to little endian (2), which is worth a
    // warning. in_module() puts the content on the second line, hence at_line(2).
    const Loaded module_first(in_module(common + ccp));
    EXPECT_THAT(module_first.log.all,
                ElementsAre(module_first.at_line(2) + "Encoding changed in CCP/TP_BLOB (1 -> 2)"));
    EXPECT_EQ(module_first.module().find_protocol("CCP")->byte_order(), PhByteOrder::little_endian);

    // With the blob first, MOD_COMMON overrides it and the protocol ends up big endian, this time
    // without a message.
    const Loaded module_last(in_module(ccp + common));
    EXPECT_THAT(module_last.log.all, IsEmpty());
    EXPECT_EQ(module_last.module().find_protocol("CCP")->byte_order(), PhByteOrder::big_endian);
}
