// A number field: NumProp<float, 0> edits a bound float as "%g" text; NumProp<uint32_t, 1> edits a
// 32-bit value (an ARGB colour) as eight upper-case hex digits and reports it to a delegate. A text
// that does not give a usable number keeps the old value.
#pragma once

#include "src/game/editor/EditProp.h"
#include "src/game/editor/ValEditorBase.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Pavo {

template <class T, int N> class NumProp;

template <> class NumProp<float, 0> : public ValEditorBase<float, EditProp>
{
public:
    explicit NumProp(float* value);

    void ShowValue() override;
    void ApplyText(const std::wstring& text) override;

    // The text's value when it is a number that is finite as a float.
    static std::optional<float> Scan(const std::wstring& text);
};

template <> class NumProp<uint32_t, 1> : public ValEditorBase<uint32_t, EditProp>
{
public:
    explicit NumProp(const Delegate<void(uint32_t)>& onChange);

    void ShowValue() override;
    void ApplyText(const std::wstring& text) override;

    // One to eight hex digits and nothing else.
    static std::optional<uint32_t> Scan(const std::wstring& text);
};

} // namespace Pavo
