// A library that loads but does not export Msg2DPool.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t NotTheEntry(void)
{
    return 1;
}
