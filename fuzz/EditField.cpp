// fuzz-libs: pavo_widgets
// The edit field fed outside text: the bytes up to the first NUL go on the clipboard (ANSI code
// page), the rest is a key script run on a focused field. After every step the cursor, the anchor,
// the first visible character and the undo indices must lie inside their texts, and the limits must
// hold. Script bytes:
//   h e l r   Home, End, Left, Right          L R   Ctrl+Left, Ctrl+Right
//   < >       Shift+Left, Shift+Right          b d   Backspace, Delete
//   c x v z   copy, cut, paste, undo           p     password mask on or off
//   k<byte>   character limit (byte - 2: -2 ... 253)
//   w<byte>   width limit (byte - 2 pixels)    n<byte>  field width (byte pixels)
//   #         the clipboard's text set as the field's text
//   anything else is typed as its ANSI character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/base/AnsiText.h"
#include "framework/graphics/Font.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

using namespace Pavo;

namespace {

void Check(EditWidget& edit)
{
    const int32_t length = static_cast<int32_t>(edit.mText.size());
    const int32_t undoLength = static_cast<int32_t>(edit.mUndoText.size());
    if (edit.mCursor < 0 || edit.mCursor > length || edit.mAnchor < -1 || edit.mAnchor > length ||
        edit.mFirstVisible < 0 || edit.mFirstVisible > length || edit.mUndoCursor < 0 ||
        edit.mUndoCursor > undoLength || edit.mUndoAnchor < -1 || edit.mUndoAnchor > undoLength)
        std::abort();
    if (edit.mCharLimit != -1 && length > std::max(edit.mCharLimit, 0))
        std::abort();
    if (edit.mWidthLimit > 0 && edit.mFont && length > 0 &&
        edit.mFont->WideTextWidth(edit.mText, 1, 1, 0) > edit.mWidthLimit)
        std::abort();
}

struct Field
{
    Field() : manager(&host)
    {
        host.SetWidgetManager(&manager);
        SetWidgetHost(&host);
        edit.SetBounds(0, 0, 120, 24);
        manager.AddChild(&edit);
        manager.FocusWidget(&edit);
    }
    ~Field()
    {
        manager.RemoveChild(&edit);
        SetWidgetHost(nullptr);
    }
    void Key(int32_t key, bool shift = false, bool ctrl = false)
    {
        manager.mKeysDown[KEY_SHIFT] = shift;
        manager.mKeysDown[KEY_CONTROL] = ctrl;
        edit.HandleEditKey(key, 0);
        manager.mKeysDown[KEY_SHIFT] = false;
        manager.mKeysDown[KEY_CONTROL] = false;
    }
    void Character(char16_t c, bool ctrl = false)
    {
        manager.mKeysDown[KEY_CONTROL] = ctrl;
        manager.mLastTypedChar = c;
        edit.OnChar(c);
        manager.mKeysDown[KEY_CONTROL] = false;
    }

    DefaultWidgetHost host;
    WidgetManager manager;
    EditWidget edit{nullptr};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string clipboard = bytes.substr(0, split);
    const std::string script = split == std::string::npos ? std::string() : bytes.substr(split + 1);

    Field field;
    EditWidget& edit = field.edit;
    field.host.PutClipboardText(clipboard);
    for (size_t i = 0; i < script.size(); ++i) {
        const char op = script[i];
        const auto next = [&]() -> int32_t {
            return i + 1 < script.size() ? static_cast<uint8_t>(script[++i]) : 0;
        };
        switch (op) {
        case 'h': field.Key(KEY_HOME); break;
        case 'e': field.Key(KEY_END); break;
        case 'l': field.Key(KEY_LEFT); break;
        case 'r': field.Key(KEY_RIGHT); break;
        case 'L': field.Key(KEY_LEFT, false, true); break;
        case 'R': field.Key(KEY_RIGHT, false, true); break;
        case '<': field.Key(KEY_LEFT, true); break;
        case '>': field.Key(KEY_RIGHT, true); break;
        case 'b': field.Key(KEY_BACKSPACE); break;
        case 'd': field.Key(KEY_DELETE); break;
        case 'c': field.Character(CHAR_COPY, true); break;
        case 'x': field.Character(CHAR_CUT, true); break;
        case 'v': field.Character(CHAR_PASTE, true); break;
        case 'z': field.Character(CHAR_UNDO, true); break;
        case 'p': edit.mPasswordChar = edit.mPasswordChar ? 0 : u'*'; break;
        case 'k': edit.mCharLimit = next() - 2; break;
        case 'w': edit.mWidthLimit = next() - 2; break;
        case 'n': edit.SetBounds(0, 0, next(), 24); break;
        case '#': edit.ReplaceText(AnsiToWideText(field.host.GetClipboardText()), false); break;
        default: {
            const std::wstring typed = AnsiToWideText(std::string(1, op));
            field.Character(typed.empty() ? 0 : static_cast<char16_t>(typed[0]));
            break;
        }
        }
        // Limits apply at the next key; ReplaceText and direct settings are checked for indices only.
        if (op == 'k' || op == 'w' || op == '#' || op == 'p' || op == 'n') {
            const int32_t length = static_cast<int32_t>(edit.mText.size());
            if (edit.mCursor < 0 || edit.mCursor > length || edit.mFirstVisible < 0 || edit.mFirstVisible > length)
                std::abort();
            continue;
        }
        Check(edit);
    }
    return 0;
}
