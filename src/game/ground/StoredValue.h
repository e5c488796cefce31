// A profile value as its file held it and what the game read from it.
#pragma once

#include <string>
#include <utility>

namespace Pavo {

// While the game's value is still the one read, a save writes the stored text back: text the game
// could not read as it stands ("inf", "1e39", a hand edit) is never replaced by a different number.
template <class T> struct StoredValue
{
    std::string mText;
    T mRead{};
    bool mHeld = false;

    void Hold(std::string text, const T& read)
    {
        mText = std::move(text);
        mRead = read;
        mHeld = true;
    }
    // The stored text while the value is unchanged, else what the game writes for it now.
    std::string TextFor(const T& value, const std::string& written) const
    {
        return mHeld && value == mRead ? mText : written;
    }
};

} // namespace Pavo
