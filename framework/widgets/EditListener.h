// What an edit field asks before every change and tells on Enter, by the field's id.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

class EditListener
{
public:
    virtual ~EditListener() = default;

    virtual void OnEditEnter(int32_t id, const std::wstring& text);
    virtual bool AcceptsKey(int32_t id, int32_t key);
    virtual bool AcceptsCharacter(int32_t id, char16_t character);
    virtual bool AcceptsText(int32_t id, const std::wstring& text);
};

} // namespace Pavo
