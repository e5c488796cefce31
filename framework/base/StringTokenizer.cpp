/*
 * Splits one line at a separator character and reads numbers from the pieces. NextToken moves
 * mPosition past each separator it finds and sets it to -1 once the last piece is taken, which is
 * what IsDone checks. Each Read method consumes exactly one token through ReadValue.
 */
#include "framework/base/StringTokenizer.h"
#include "framework/base/StrUtil.h"

#include <locale>
#include <sstream>

namespace Pavo {

StringTokenizer::StringTokenizer(const std::string& text, char separator) : mText(text), mSeparator(separator)
{
    TrimSpaces(mText);
}

bool StringTokenizer::NextToken(std::string* token)
{
    while (mPosition >= 0) {
        size_t start = static_cast<size_t>(mPosition);
        size_t end = mText.find(mSeparator, start);
        std::string piece = mText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Example: text "a,,b" gives "a", then "", then "b", leaving the position at -1. An empty
        // text still yields one empty token unless skip-empty is set.
        mPosition = end == std::string::npos ? -1 : static_cast<int32_t>(end + 1);
        TrimSpaces(piece);
        if (mSkipEmpty && piece.empty())
            continue;
        if (token)
            *token = piece;
        return true;
    }
    return false;
}

namespace {

template <class T> void ReadValue(StringTokenizer& tokens, T& value)
{
    std::string token;
    if (!tokens.NextToken(&token))
        return;
    std::istringstream in(token);
    // Stored numbers always use a decimal point, whatever locale the process runs in.
    in.imbue(std::locale::classic());
    // A token that does not start with a number stores 0 into value. Only a missing token leaves
    // value untouched.
    T read{};
    in >> read;
    value = read;
}

} // namespace

StringTokenizer& StringTokenizer::ReadInt(int& value)
{
    ReadValue(*this, value);
    return *this;
}

StringTokenizer& StringTokenizer::ReadUInt(unsigned& value)
{
    ReadValue(*this, value);
    return *this;
}

StringTokenizer& StringTokenizer::ReadFloat(float& value)
{
    ReadValue(*this, value);
    return *this;
}

} // namespace Pavo
