// BSTR and VARIANT helpers.  A BSTR points at its characters; the length in bytes sits in the four
// bytes before them and a terminating 0 follows, so it reads as a plain wide string too.
#include "platform/flash/Ole.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kPrefix = sizeof(OLECHAR) >= sizeof(uint32_t) ? sizeof(OLECHAR) : sizeof(uint32_t);

uint32_t* LengthOf(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The byte length must fit the 32-bit prefix.
    if (length > (std::numeric_limits<uint32_t>::max() - 2 * kPrefix) / sizeof(OLECHAR) / 2)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(kPrefix + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    *reinterpret_cast<uint32_t*>(block) = static_cast<uint32_t>(length * sizeof(OLECHAR));
    BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(result, text, length * sizeof(OLECHAR));
    else
        std::memset(result, 0, length * sizeof(OLECHAR));
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

UINT SysStringLen(BSTR text)
{
    return text ? *LengthOf(text) / sizeof(OLECHAR) : 0;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(LengthOf(text));
}

void VariantInit(VARIANTARG* variant)
{
    std::memset(variant, 0, sizeof(*variant));
    variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* variant)
{
    if (!variant)
        return E_INVALIDARG;
    if (variant->vt == VT_BSTR)
        SysFreeString(variant->bstrVal);
    VariantInit(variant);
    return S_OK;
}
