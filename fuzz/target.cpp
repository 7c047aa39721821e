// One libFuzzer target; KV_READER names the reader it feeds.
#include <cstdlib>
#include "readers.h"

namespace {
int reader() { return FuzzReaders::index(KV_READER); }
}

// Given a folder in KAVORA_FUZZ_SEEDS, first writes the files the program's own
// writers make there, for the corpus to start from.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = std::getenv("KAVORA_FUZZ_SEEDS"))
        FuzzReaders::writeSeeds(reader(), QString::fromLocal8Bit(dir));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int which = reader();
    FuzzReaders::run(which, data, size);
    return 0;
}
