// The editor window's list of item names: one line per name, a selected line and a vertical
// scroll bar. A click on a line selects it and tells the listener.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/widgets/ScrollListener.h"
#include "src/game/editor/PropertyBase.h"

#include <string>
#include <vector>

namespace Pavo {

class ScrollbarWidget;

class EditorItemList : public PropertyBase, public ScrollListener
{
public:
    static constexpr int32_t kScrollBarWidth = 16;

    std::vector<std::wstring> mLines;
    // -1 when none.
    int32_t mSelectedIndex = -1;
    // An owned widget child, not a row.
    ScrollbarWidget* mScrollBar = nullptr;
    // Told of a line chosen by a click.
    Delegate<void(int32_t)> mOnLineClicked;

    // `visibleLines` lines high.
    explicit EditorItemList(int32_t visibleLines);
    ~EditorItemList() override;

    void AddLine(const std::wstring& text, bool select);
    // The index of the line, or -1.
    int32_t FindLine(const std::wstring& text) const;
    void RemoveAll();
    void SetSelected(int32_t index);
    // The first visible line.
    int32_t GetTopLine() const;
    // The selected line becomes the first visible line when above the window, the last when below.
    void ScrollSelectionIntoView();

    void Place(int32_t x, int32_t y, int32_t width) override;
    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseWheel(int32_t delta) override;
    void OnScrollChanged(int32_t id, double value) override;

private:
    int32_t LineHeight() const;
    void UpdateRange();
    int32_t mVisibleLines;
};

} // namespace Pavo
