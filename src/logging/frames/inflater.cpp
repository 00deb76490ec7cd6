#include "logging/frames/inflater.h"

#include <zlib.h>

struct Inflater::State {
    z_stream stream{};
    bool is_made = false;
};

Inflater::Inflater() : state_(std::make_unique<State>()) {}

Inflater::~Inflater()
{
    if (state_->is_made)
        inflateEnd(&state_->stream);
}

bool Inflater::inflate(std::string_view packed, std::span<char> unpacked)
{
    z_stream& stream = state_->stream;
    if (!state_->is_made)
        state_->is_made = inflateInit(&stream) == Z_OK;
    else if (inflateReset(&stream) != Z_OK)
        return false;
    if (!state_->is_made)
        return false;

    // A stream that ends in the room given is inflated in one call, which zlib then needs no window for.
    char no_room;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(unpacked.empty() ? &no_room : unpacked.data());
    stream.avail_out = uInt(unpacked.size());
    return ::inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == unpacked.size();
}
