// One libFuzzer target; KV_READER names the reader it feeds.
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int reader = FuzzReaders::index(KV_READER);
    FuzzReaders::run(reader, data, size);
    return 0;
}
