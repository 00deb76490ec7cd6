/*
 * Tests the database model in memory, from the bits of one signal up to lists of clusters. Signals
 * and messages come from small factories and are handed over to their owners, which return plain
 * pointers for the checks. Bit access is compared with a slow walk over single bits, and the other
 * tests cover lookup order, decoding with listeners, links to default data and bulk changes of
 * attributes. Row stands at the receiving end of such a link and counts what it is told.
 */
#include "netdb/cluster_list.h"
#include "support/allocations.h"

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;

// The start bit is that of the least significant bit in both byte orders. The caller owns the
// signal until it is moved into a message.
std::unique_ptr<CANdbSignal> make_signal(uint32_t start_bit, uint32_t bit_length, bool motorola = false,
                                         CANdbValueType type = CANdbValueType::unsigned_int)
{
    auto signal = std::make_unique<CANdbSignal>();
    signal->start_bit = start_bit;
    signal->bit_length = bit_length;
    signal->motorola = motorola;
    signal->value_type = type;
    return signal;
}

std::unique_ptr<CANdbMessage> make_message(const std::string& name, uint32_t id, bool extended = false)
{
    auto message = std::make_unique<CANdbMessage>();
    message->set_name(name);
    message->id = id;
    message->extended = extended;
    return message;
}

/// The bit numbers of a signal from the least significant on, found one step at a time.
std::vector<int> walk_bits(const CANdbSignal& signal)
{
    std::vector<int> bits;
    // The length decides when to stop, not the frame, so the walk may leave the frame at either
    // end.
    for (int bit = int(signal.start_bit); bits.size() < signal.bit_length;) {
        bits.push_back(bit);
        // Motorola signals climb to bit 7 of a byte and go on at bit 0 of the byte before it.
        // Start 12 with length 6 gives 12, 13, 14, 15, 0, 1. From bit 7 of the first byte the step
        // leads to -8, which counts as outside.
        bit += signal.motorola && (bit & 7) == 7 ? -15 : 1;
    }
    return bits;
}

// Predicts the frame bit by bit, then compares encoding and extraction with it. Needs a length
// from 1 to 64, as the mask for the expected value shifts by 64 minus the length.
void check_against_bit_walk(const CANdbSignal& signal)
{
    constexpr uint64_t pattern = 0xd3a59c6e17b4f281;
    // The background mixes ones and zeros, so a neighbouring bit that gets set or cleared shows
    // up.
    const Bytes background(10, 0x5a);
    const std::vector<int> bits = walk_bits(signal);
    const bool fits = std::ranges::all_of(bits, [](int bit) { return bit >= 0 && bit < 80; });
    // Stays equal to the background if the signal doesn't fit: a refused write must not change a
    // single byte.
    Bytes expected = background;
    for (size_t i = 0; fits && i < bits.size(); ++i) {
        uint8_t& byte = expected[size_t(bits[i] / 8)];
        byte = uint8_t((byte & ~(1U << bits[i] % 8)) | (pattern >> i & 1) << bits[i] % 8);
    }

    Bytes data = background;
    // Starts at 1 to prove that a failed extraction sets the value to 0.
    uint64_t value = 1;
    ASSERT_EQ(signal.encode_int(data.data(), data.size(), int64_t(pattern)), fits ? 0 : -1);
    ASSERT_EQ(data, expected);
    ASSERT_EQ(signal.extract_unsigned(data.data(), data.size(), value), fits ? 0 : -1);
    // A length of 8 shifts the mask by 56 to 0xff, which leaves 0x81 of the pattern.
    ASSERT_EQ(value, fits ? pattern & (~uint64_t{0} >> (64 - bits.size())) : 0);
    if (fits && signal.motorola) {
        // The two conversions must undo each other: start 12 with length 6 has its highest bit at
        // 1, and from there the way leads back to 12.
        ASSERT_EQ(motorola_msb(signal.start_bit, signal.bit_length), bits.back());
        ASSERT_EQ(motorola_lsb(bits.back(), signal.bit_length), signal.start_bit);
    }
}

// Receiver for the default data of a message. It lends its own bytes to the base class through
// message_data() and counts the two notifications separately.
struct Row : CANdbDefaultMessageData {
    std::array<uint8_t, data_size> bytes{};
    int data_changes = 0;
    int message_changes = 0;

    void data_changed() override { ++data_changes; }
    void message_changed() override { ++message_changes; }
    uint8_t* message_data() override { return bytes.data(); }
};

} // namespace

TEST(Signal, TouchesExactlyItsOwnBitsAtEveryPositionAndLength)
{
    for (const bool motorola : {false, true}) {
        // The frame has 80 bits, so the last 8 starts lie wholly behind it.
        for (uint32_t start = 0; start < 88; ++start) {
            for (uint32_t length = 1; length <= 64; ++length) {
                // An assertion that fails in the helper leaves just the helper. This wrapper ends
                // the test as well, before thousands of other combinations repeat the failure.
                ASSERT_NO_FATAL_FAILURE(check_against_bit_walk(*make_signal(start, length, motorola)))
                    << start << '|' << length << " motorola " << motorola;
            }
        }
    }
}

TEST(Signal, EncodesNumbersByItsValueType)
{
    using enum CANdbValueType;
    // Halves round away from zero, so -2.5 is read as -3. Integers too large for the type are held
    // at its limits: 1e300 is stored as the largest int64_t, which becomes 2^63 as a double. NaN,
    // a float type with the wrong length, and lengths of 0 or 65 are refused.
    const struct {
        CANdbValueType type;
        uint32_t bits;
        double written;
        int result;
        double read;
    } cases[] = {
        {signed_int, 8, -2.5, 0, -3},
        {unsigned_int, 8, 2.4, 0, 2},
        {unsigned_int, 64, 0x1p63, 0, 0x1p63},
        {signed_int, 64, 1e300, 0, 0x1p63},
        {signed_int, 64, -1e300, 0, -0x1p63},
        {signed_int, 8, NAN, -1, 0},
        {float32, 32, 0.1, 0, double(0.1F)},
        {float64, 64, 0.1, 0, 0.1},
        {float64, 32, 0.1, -1, 0},
        {unsigned_int, 0, 1, -1, 0},
        {unsigned_int, 65, 1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // Bit 4 keeps the signal off byte borders. The 16 bytes have room even for 65 bits, so the
        // length itself is what makes that case fail.
        const auto signal = make_signal(4, c.bits, false, c.type);
        Bytes data(16);
        // Must be overwritten in every case, also where the extraction fails, since no row expects
        // -1.
        double value = -1;
        EXPECT_EQ(signal->encode_double(data.data(), data.size(), c.written), c.result);
        signal->extract_double(data.data(), data.size(), value);
        EXPECT_EQ(value, c.read);
    }
}

TEST(Signal, HasAnIntegerPhysicalValueOnlyWithWholeFactorAndOffset)
{
    const auto kind = [](double factor, double offset) {
        const auto signal = make_signal(0, 8);
        signal->factor = factor;
        signal->offset = offset;
        // Has to follow both assignments, because the kind is worked out from the factor and the
        // offset.
        signal->update_conversion_kind();
        return signal->conversion_kind();
    };
    EXPECT_EQ(kind(2, 10), CANdbConversionKind::unsigned_int);
    // Raw values 0 to 255 become -40 to 215 here, which needs a sign, while factor 2 with offset
    // 10 gives 10 to 520.
    EXPECT_EQ(kind(1, -40), CANdbConversionKind::signed_int);
    EXPECT_EQ(kind(0.5, 0), CANdbConversionKind::real);
}

TEST(ClusterList, FindsTheFirstMatchInListOrder)
{
    CANdbClusterList list;
    CANdbCluster* first = list.append(std::make_unique<CANdbCluster>());
    CANdbCluster* second = list.append(std::make_unique<CANdbCluster>());
    // The second cluster is filled first, so that list order and order of creation differ.
    second->add_message(make_message("Twin", 5));
    first->add_message(make_message("Twin", 5));
    // Position 0 puts this message before the twin that is already there.
    CANdbMessage* inserted = first->add_message(make_message("Twin", 5), 0);
    CANdbMessage* extended = second->add_message(make_message("Extended", 5, true));

    EXPECT_EQ(list.find_message(5), inserted);
    EXPECT_EQ(list.find_message_by_name("Twin"), inserted);
    EXPECT_EQ(list.find_message_by_name("twin"), nullptr);
    EXPECT_EQ(list.find_message(5 | CANDB_KEY_EXTENDED), extended);
    EXPECT_EQ(list.messages().back(), extended);
    // Decoding serves every match, unlike the lookups: two twins in the first cluster and one in
    // the second. The extended message has another key.
    EXPECT_EQ(list.decode_frame(5, nullptr, 0, 0), 3);
}

TEST(ClusterList, DecodesFlexRayKeysByCycleOrBySlotAlone)
{
    CANdbClusterList list;
    CANdbCluster* cyclic = list.append(std::make_unique<CANdbCluster>());
    cyclic->set_sub_index_mode(true);
    auto message = make_message("EveryFourth", 5);
    // The message is sent in cycles 5, 9, 13 and so on up to 61. Cycle 1 fits the step too, but
    // comes before the first one.
    message->first_sub_index = 5;
    message->sub_index_step = 4;
    cyclic->add_message(std::move(message));
    list.append(std::make_unique<CANdbCluster>())->add_message(make_message("Always", 6));

    const auto matches = [&list](uint32_t slot, uint32_t cycle) {
        // The key holds the cycle in its lowest 64 values: slot 5 in cycle 9 is 329.
        return list.decode_frame(slot * 64 + cycle, nullptr, 0, 0, CANdbKeyKind::slot_and_cycle);
    };
    for (uint32_t cycle = 0; cycle < 64; ++cycle) {
        EXPECT_EQ(matches(5, cycle), cycle >= 5 && cycle % 4 == 1 ? 1 : 0) << cycle;
        EXPECT_EQ(matches(6, cycle), 1) << cycle;
    }
}

TEST(Cluster, TellsListenersOfPresentSignalsWithoutAllocating)
{
    CANdbCluster cluster;
    CANdbMessage* message = cluster.add_message(make_message("Paged", 1));
    auto page = make_signal(0, 8);
    page->is_multiplexor = true;
    message->add_signal(std::move(page));
    CANdbSignal* signal = message->add_signal(make_signal(8, 8, false, CANdbValueType::signed_int));
    // The signal is present just in frames whose first byte, the multiplexor, is 2.
    signal->multiplex_value = 2;
    std::vector<std::pair<int64_t, int64_t>> heard;
    // Room is reserved beforehand, or the listener's own vector would spoil the count of
    // allocations.
    heard.reserve(8);
    // The address of the vector serves as the key under which the listener is removed later.
    signal->add_listener([&](const CANdbRawValue& raw, int64_t time_us) { heard.emplace_back(raw.integer, time_us); },
                         &heard);

    const uint8_t selected[] = {2, 0xfe};
    const uint8_t other_page[] = {1, 7};
    const size_t allocations = test_support::allocation_count();
    cluster.decode_frame(1, selected, 2, 10'500);
    cluster.decode_frame(1, other_page, 2, 11'000);
    // The page is right, but one byte is too short to hold the signal, so nothing is told.
    cluster.decode_frame(1, selected, 1, 12'000);
    EXPECT_EQ(test_support::allocation_count(), allocations);
    signal->remove_listeners(&heard);
    cluster.decode_frame(1, selected, 2, 13'000);
    EXPECT_THAT(heard, ElementsAre(std::pair<int64_t, int64_t>(-2, 10'500)));
}

TEST(DefaultLink, FollowsTheLatestRowAndSurvivesEitherEndGoing)
{
    auto message = make_message("Linked", 1);
    const auto write = [&message] { return message->edit_default_data([](uint8_t* data, size_t) { ++data[0]; }); };
    EXPECT_FALSE(write());

    Row row;
    row.attach(message.get());
    row.attach(message.get());
    // Attaching to the same message again is no change and is not announced a second time.
    EXPECT_EQ(row.message_changes, 1);
    {
        Row later;
        later.attach(message.get());
        EXPECT_TRUE(write());
        EXPECT_EQ(later.bytes[0], 1);
    }
    // With the later row gone, the link falls back to the earlier one. Its count is 1 because the
    // write before went to the later row alone.
    EXPECT_TRUE(write());
    EXPECT_EQ(row.data_changes, 1);
    // The message goes first here, and the row must forget it rather than keep a dangling pointer.
    message.reset();
    EXPECT_EQ(row.linked_message(), nullptr);
}

TEST(Attributes, TakeManyValuesAtOnceAsOneAfterTheOther)
{
    // Names out of order, repeated, and more of them than a short list sorts by insertion
    const std::vector<std::vector<std::string>> cases = {
        {}, {"b"}, {"b", "a", "b", "c", "a"}, {"m", "l", "k", "j", "i", "h", "g", "f", "e", "d", "c",
                                               "b", "a", "b", "n", "o", "q", "p", "a", "x", "m"}};
    for (const bool filled_before : {false, true}) {
        for (const auto& names : cases) {
            SCOPED_TRACE(testing::PrintToString(names) + (filled_before ? " filled" : " empty"));
            CANdbAttributes one_by_one;
            CANdbAttributes at_once;
            if (filled_before) {
                // One name occurs in some of the lists and must be overwritten, the other occurs
                // in none and must survive.
                for (const char* name : {"c", "zz"}) {
                    one_by_one.insert_or_assign_stored(CANdbAttributeName(name), -1.0);
                    at_once.insert_or_assign_stored(CANdbAttributeName(name), -1.0);
                }
            }
            std::vector<std::pair<CANdbAttributeName, CANdbAttributes::StoredValue>> values;
            for (size_t index = 0; index < names.size(); ++index) {
                // Numbers and texts alternate so that a repeated name can also change its type.
                // For b, a, b, c, a the last values win: a is 4, b is 2 and c is the text "3".
                CANdbAttributes::StoredValue value = double(index);
                if (index % 3 == 0)
                    value = QByteArray::number(qulonglong(index));
                one_by_one.insert_or_assign_stored(CANdbAttributeName(names[index]), value);
                values.emplace_back(CANdbAttributeName(names[index]), value);
            }
            at_once.insert_or_assign_all(values);
            EXPECT_EQ(at_once, one_by_one);
        }
    }
}
