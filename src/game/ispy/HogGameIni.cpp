/*
 * Forwards the hidden-object reads to the game ini, with the section fixed to [Game].
 */
#include "src/game/ispy/HogGameIni.h"

#include "framework/resources/IniFile.h"

namespace Pavo {

namespace {

constexpr const char* kSection = "Game";

} // namespace

int HogGameIniInt(const char* key, int index, int defaultValue)
{
    return GameIniGetInt(kSection, key, index, defaultValue);
}

unsigned HogGameIniHex(const char* key, unsigned defaultValue)
{
    // With an empty key the section is left empty too, rather than [Game].
    const bool next = key[0] == '\0';
    return static_cast<unsigned>(GameIniGetHex(next ? "" : kSection, key, static_cast<int>(defaultValue)));
}

Rect HogGameIniRect(const char* key, const Rect& defaultValue)
{
    return GameIniGetRect(kSection, key, defaultValue);
}

} // namespace Pavo
