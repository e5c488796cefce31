// fuzz-libs: pavo_resources
// The XML reader over an arbitrary file, in whichever encoding its first bytes select.
#include "framework/resources/XMLParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("pavo-fuzz-" + std::to_string(getpid()) + ".xml"))
            .string();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);

    XMLParser parser;
    if (parser.OpenFile(path)) {
        XMLParserElement element;
        for (int i = 0; i < 100000 && parser.NextElement(&element); ++i)
            XMLDecode(element.mValue);
        parser.GetErrorText();
    }
    std::wstring wide;
    for (size_t i = 0; i < size; ++i)
        wide += static_cast<wchar_t>(data[i]);
    XMLDecode(wide);
    return 0;
}
