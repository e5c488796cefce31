// fuzz-libs: pavo_resources
// The XML reader over an arbitrary file, in whichever encoding its first bytes select.
#include "framework/resources/XMLParser.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return 0;

    XMLParser parser;
    if (parser.OpenFile(FuzzScratch::Path())) {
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
