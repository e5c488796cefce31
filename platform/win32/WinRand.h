// The runtime's rand/srand as the platform's own generator: 15-bit results (0..32767), state per
// thread (each thread starts as if seeded with 1), seed * 214013 + 2531011 with bits 16..30 returned.
//
// glibc's rand() is 31-bit and process-wide, so code must never reach it.  This header first pulls
// in the C library's declarations, then redirects the names with function-like macros:
// `rand()`, `std::rand()`, `srand(s)` and `std::srand(s)` all call pavo_rand/pavo_srand, and
// RAND_MAX becomes 0x7FFF.  The std:: spellings resolve through using-declarations below.  Names
// `rand`/`srand` not followed by a call (members, function pointers) are left alone.
#pragma once

#include <cstdlib>
#include <stdlib.h>

extern "C" int pavo_rand(void) noexcept;
extern "C" void pavo_srand(unsigned int seed) noexcept;

namespace std {
using ::pavo_rand;
using ::pavo_srand;
} // namespace std

#undef RAND_MAX
#define RAND_MAX 0x7FFF
#define rand() pavo_rand()
#define srand(seed) pavo_srand(seed)
