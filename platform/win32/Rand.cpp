/*
 * Per-thread linear congruential generator; each thread starts at seed 1 and yields values 0 to
 * 32767.
 */
#include "platform/win32/WinRand.h"

namespace {
thread_local unsigned int t_seed = 1;
}

extern "C" int pavo_rand(void) noexcept
{
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7FFF);
}

extern "C" void pavo_srand(unsigned int seed) noexcept
{
    t_seed = seed;
}
