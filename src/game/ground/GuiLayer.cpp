/*
 * Parses the numbers of a layer's index-file entry and loads the layer's image from the
 * application's image store.
 */
#include "src/game/ground/GuiLayer.h"

#include "framework/app/PavoAppBase.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

namespace Pavo {

int ScanLayerNumbers(std::string_view text, int32_t* numbers, int count)
{
    size_t at = 0;
    int read = 0;
    while (read < count) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        // A sign with no digit after it, or any other text, ends the scan.
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
            break;
        // Accumulated as a negative number so that the 32-bit minimum fits as well.
        constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
        int64_t value = 0;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            value = std::max(kMin - 1, value * 10 - (text[at] - '0'));
        if (!negative)
            value = -value;
        // For "2147483648" the digits sum to -2147483648, which is negated to 2147483648 and then
        // clamped to 2147483647.
        numbers[read++] =
            static_cast<int32_t>(std::clamp<int64_t>(value, kMin, std::numeric_limits<int32_t>::max()));
    }
    return read;
}

GuiLayer::GuiLayer(std::string name, std::string_view value) : mName(std::move(name))
{
    // Zero-filled, so a value with fewer than seven numbers leaves the rest at 0.
    int32_t numbers[7] = {};
    ScanLayerNumbers(value, numbers, 7);
    mX = numbers[0];
    mY = numbers[1];
    mDepth = numbers[6];
    mHomeX = mX;
    mHomeY = mY;
}

void GuiLayer::LoadImage(const std::string& folder)
{
    // Without an application object the layer stays without an image.
    mImage = gAppBase ? gAppBase->GetImage(folder + mName, true) : nullptr;
}

} // namespace Pavo
