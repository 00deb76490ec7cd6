// A library without the seed-and-key entry point.

extern "C" [[gnu::visibility("default")]] int seed2Key()
{
    return 0;
}
