// Tweakable constants: a literal written as a tweakable call in the source carries a tag in the
// program's data naming its source file and line. Alt+R in developer mode re-reads those source
// files and stores the literal's new value where the running code reads it.
//
// A tag is a header followed by "PAVOMODVAL" and the key "file,line,n", zero-terminated. Header
// byte 0 is non-zero until the tag is registered; then it is 0 and the next pointer-sized bytes
// hold the address of the value record. Tags live in writable static data in the section
// "pavo_modval", which the process scan reads between the linker's start and stop symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Pavo {

constexpr size_t kTweakHeaderSize = 1 + sizeof(void*);
static_assert(sizeof(void*) == 8, "PAVO_TWEAK_TAG spells an 8-byte address");

// Places a tag for `key` ("file,line,n") in the tag section.
#define PAVO_TWEAK_TAG(name, key)                                                                            \
    __attribute__((section("pavo_modval"), used)) static char name[] =                                       \
        "\x01\0\0\0\0\0\0\0\0"                                                                               \
        "PAVOMODVAL" key

struct TweakValue
{
    bool mChanged = false;
    int32_t mInt = 0;
    double mFloat = 0.0;
    std::string mText;
};

// Called on the first reload with the text after "M(" of every registered line.
bool ParseTweakString(const char* text, std::string& value);
bool ParseTweakInt(const char* text, int32_t& value);
bool ParseTweakFloat(const char* text, double& value);

// Splits "file,line,n": key becomes "file". False (key unchanged) without both numbers.
bool ParseTweakKey(std::string& key, int32_t& line, int32_t& n);

// Registers every tag found in [begin, end); true when any key was stored.
bool ScanForTweakTags(const uint8_t* begin, const uint8_t* end);
// Scans the program's tag section.
bool ScanProcessForTweakTags();
// Registers a tag (its header) and returns its value record; an unparsable key gives null.
TweakValue* RegisterTweakable(uint8_t* header);

// Re-reads the source files of the registered values. True when a file newer than the newest
// seen before was found; false after an error box, or with the "no file changes" warning.
bool ReloadTweakables();

// Identifiers the integer parser accepts.
std::map<std::string, int32_t>& TweakNamedConstants();

// Forgets every tag, record, file and the reference time (tests).
void ResetTweakablesForTest();

} // namespace Pavo
