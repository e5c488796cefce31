// fuzz-libs: pavo_win32
// A file of arbitrary bytes read in text mode, in chunks of varying size, gives exactly what the
// plain rule gives: "\r\n" becomes "\n", a Ctrl-Z byte ends the text, every other byte stays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/Win32.h"

#include "ScratchFile.h"

namespace {

std::string Reference(const std::string& raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1a')
            break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        out += raw[i];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the read chunk size; the rest is the file.
    size_t chunk = 1 + data[0] % 64;
    std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!FuzzScratch::Write(raw.data(), raw.size()))
        return 0;
    FILE* f = PavoFopen(FuzzScratch::Path().c_str(), "rt");
    if (!f)
        std::abort();
    std::string text;
    char buf[64];
    size_t got;
    while ((got = std::fread(buf, 1, chunk, f)) > 0)
        text.append(buf, got);
    std::fclose(f);
    if (text != Reference(raw))
        std::abort();
    return 0;
}
