// A titled block of rows: a grey header line with a word-wrapped title and a sign above the rows.
// Any click on the header collapses or expands it; a collapsed block is only its header.
#pragma once

#include "src/game/editor/PropertyBase.h"

#include <string>

namespace Pavo {

class PropertyBlock : public PropertyBase
{
public:
    int32_t mHeaderLeft = 20;
    int32_t mHeaderTop = 6;
    int32_t mHeaderRight = 5;
    int32_t mHeaderBottom = 6;
    // Computed by Place.
    int32_t mHeaderHeight = 0;
    std::wstring mTitle;
    bool mCollapsed;
    // The row's top inset at construction; Place puts the rows this far below the header.
    int32_t mContentTop;
    Font* mFont;
    // Asks its parent for margins of 2 instead of the parent's own.
    bool mWide;

    PropertyBlock(const std::wstring& title, bool collapsed, bool wide);

    virtual void SetCollapsed(bool collapsed);

    void AddProperty(PropertyBase* row) override;
    void Place(int32_t x, int32_t y, int32_t width) override;
    void UpdateHeight() override;
    void GetInsets(int32_t& left, int32_t& right) override;
    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    // Only the header takes clicks; the rows take their own.
    bool HitTest(int32_t x, int32_t y) override;
};

} // namespace Pavo
