// A seed-and-key library: the key is the seed with every byte XORed with 0x5a.

#include <cstdint>

extern "C" [[gnu::visibility("default")]] int32_t
ASAP1A_CCP_ComputeKeyFromSeed(char* seed, uint32_t seed_length, char* key, uint32_t key_size, uint32_t* key_length)
{
    for (uint32_t i = 0; i < seed_length && i < key_size; ++i)
        key[i] = static_cast<char>(seed[i] ^ 0x5a);
    // Like many real ones, it leaves rubbish in the upper half and ignores the buffer's size.
    *key_length = 0xabcd0000 | seed_length;
    return 1;
}
