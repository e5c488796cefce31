// Whether the address sanitizer is built in, as each compiler answers: gcc defines
// __SANITIZE_ADDRESS__, clang answers only __has_feature(address_sanitizer). Code that poisons or
// checks memory by hand tests PAVO_ADDRESS_SANITIZER, so it acts in both compilers' builds.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PAVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAVO_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(PAVO_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif
