/*
 * Runs hand-written H.264 access units through ZelH264Units and checks what it says of each
 * picture from its bytes alone. A configuration record given to the constructor settles how units
 * are framed, and the queries then take one access unit at a time. Both tests walk a table whose
 * rows pair a framing with bytes and expected answers, building a new object for each row so that
 * none carries over to the next.
 */
#include "simrec/video/h264_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// An avcC record with four-byte lengths, and one with two-byte lengths; anything else means start codes.
const std::vector<uint8_t> four_byte_lengths{1, 0x64, 0, 0x28, 0xff};
// The low two bits of the fifth byte hold the length size less one: 0xfd gives 1, so two bytes,
// where 0xff above gives 3, so four.
const std::vector<uint8_t> two_byte_lengths{1, 0x64, 0, 0x28, 0xfd};
const std::vector<uint8_t> start_codes{};

} // namespace

// A unit's first byte holds a forbidden bit, two bits of reference importance and five of type:
// 0x65 is 3 and 5, an IDR slice; 0x41 is 2 and 1, a slice referred to; 0x01 is 0 and 1, a slice
// referred to by none. Broken framing must give false to both questions, even when a whole
// unreferenced slice comes before the break.
TEST(H264Units, TellsIdrAndUnreferencedPicturesFromTheUnitHeaders)
{
    const struct {
        const char* name;
        const std::vector<uint8_t>& configuration;
        std::vector<uint8_t> access_unit;
        bool afresh;
        // True takes at least one slice, and none that is referred to. In the escaped row, reading
        // 0, 0, 3, 1 as a start code would turn 0x41 into a referenced slice and the answer to
        // false.
        bool unreferenced;
    } cases[] = {
        {"parameter sets and an IDR slice",
         four_byte_lengths,
         {0, 0, 0, 2, 0x67, 0x64, 0, 0, 0, 1, 0x68, 0, 0, 0, 2, 0x65, 0x88},
         true,
         false},
        {"a slice referred to", four_byte_lengths, {0, 0, 0, 2, 0x41, 0x9a}, false, false},
        {"a delimiter and a slice referred to by none",
         four_byte_lengths,
         {0, 0, 0, 2, 0x09, 0x10, 0, 0, 0, 2, 0x01, 0x9e},
         false,
         true},
        {"an SEI message beside it, which the decoder reads",
         four_byte_lengths,
         {0, 0, 0, 2, 0x06, 0x05, 0, 0, 0, 2, 0x01, 0x9e},
         false,
         false},
        {"a delimiter alone", four_byte_lengths, {0, 0, 0, 2, 0x09, 0x10}, false, false},
        {"two-byte lengths", two_byte_lengths, {0, 2, 0x01, 0x9e, 0, 1, 0x01}, false, true},
        {"a length beyond the end", four_byte_lengths, {0, 0, 0, 2, 0x01, 0x9e, 0, 0, 0, 9, 0x01}, false, false},
        {"a length cut short", four_byte_lengths, {0, 0, 0, 2, 0x01, 0x9e, 0, 0}, false, false},
        {"a unit of no bytes", four_byte_lengths, {0, 0, 0, 0, 0, 0, 0, 1, 0x65}, false, false},
        {"the forbidden bit", four_byte_lengths, {0, 0, 0, 1, 0x81}, false, false},
        {"nothing", four_byte_lengths, {}, false, false},
        {"start codes before an IDR slice", start_codes, {0, 0, 0, 1, 0x67, 0x64, 0, 0, 1, 0x65, 0x88}, true, false},
        {"start codes before an unreferenced slice",
         start_codes,
         {0, 0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x01, 0x9e, 0, 0},
         false,
         true},
        {"a start code in a slice, escaped", start_codes, {0, 0, 1, 0x01, 0x9e, 0, 0, 3, 1, 0x41}, false, true},
        {"a slice referred to after the unreferenced one",
         start_codes,
         {0, 0, 1, 0x01, 0x9e, 0, 0, 1, 0x21, 0x9a},
         false,
         false},
        {"no start code", start_codes, {0x01, 0x9e, 0x41}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ZelH264Units units(c.configuration);
        EXPECT_EQ(units.starts_afresh(c.access_unit), c.afresh);
        EXPECT_EQ(units.unreferenced(c.access_unit), c.unreferenced);
    }
}

// Both header fields are Exp-Golomb codes. 0x9e is 1 00111 10: the 1 is macroblock 0, and 00111 is
// 7 - 1 = 6, a B slice. 0x4c starts with 010, macroblock 1, so it gives no answer.
TEST(H264Units, TellsABPictureByItsFirstSliceHeader)
{
    const struct {
        const char* name;
        const std::vector<uint8_t>& configuration;
        std::vector<uint8_t> access_unit;
        std::optional<bool> bidirectional;
    } cases[] = {
        // After the unit's header: first_mb_in_slice 0 (a 1 bit), then slice_type 6, 5 or 7 (B, P, I of every slice).
        {"B", four_byte_lengths, {0, 0, 0, 2, 0x01, 0x9e}, true},
        {"P", four_byte_lengths, {0, 0, 0, 2, 0x41, 0x9a}, false},
        {"I after parameter sets", start_codes, {0, 0, 0, 1, 0x67, 0x64, 0, 0, 1, 0x65, 0x88}, false},
        {"B slice type 1", start_codes, {0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x21, 0xa0}, true},
        {"a slice that begins within the picture", start_codes, {0, 0, 1, 0x41, 0x4c}, std::nullopt},
        {"a slice type beyond the byte", start_codes, {0, 0, 1, 0x41, 0x80, 0}, std::nullopt},
        {"a slice header cut off", start_codes, {0, 0, 0, 1, 0x41}, std::nullopt},
        {"no slice", start_codes, {0, 0, 1, 0x67, 0x64}, std::nullopt},
        // Partition B begins with the slice's number, here 0, a 1 bit like first_mb_in_slice 0.
        {"partition B without A", start_codes, {0, 0, 1, 0x03, 0x9e}, std::nullopt},
        {"partition A", start_codes, {0, 0, 1, 0x02, 0x9e}, true},
        {"slice type 10, which no slice has", start_codes, {0, 0, 1, 0x41, 0x8b}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals keeps "no answer" apart from false, so a row that expects nullopt
        // fails if the picture is reported as not B.
        EXPECT_EQ(ZelH264Units(c.configuration).bidirectional(c.access_unit), c.bidirectional);
    }
    // Where lengths of one byte frame the units, the length of the unit after a slice of its header alone is no slice
    // header, though it reads as that of an I slice.
    std::vector<uint8_t> header_alone{1, 0x41, 0x88, 0x06};
    // The second length, 0x88, is 136: the 0x06 already there plus 0x87 (135) more bytes. The
    // framing is thus whole, and only the missing slice header can account for nullopt.
    header_alone.resize(header_alone.size() + 0x87, 0x80);
    EXPECT_EQ(ZelH264Units(std::vector<uint8_t>{1, 0x64, 0, 0x28, 0xfc}).bidirectional(header_alone), std::nullopt);
}
