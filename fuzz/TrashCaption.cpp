// fuzz-libs: lanternmoor_game
// The trash dialog's caption from a format text of arbitrary bytes (a language file's line, read
// as UTF-16): the item text goes in at most once, every other character stands or shrinks from
// "%%" to "%", so the caption never outgrows the format and one copy of the item text.
#include "src/game/quest/QstTrashDialog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::wstring format;
    for (size_t i = 0; i + 1 < size; i += 2)
        format.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    const std::wstring item = L"<item>";
    const std::wstring caption = Pavo::QstTrashDialog::FormatCaption(format, item);
    if (caption.size() > format.size() + item.size())
        std::abort();
    // Without any '%' the format stands as written.
    if (format.find(L'%') == std::wstring::npos && caption != format)
        std::abort();
    return 0;
}
