// Reads separator-delimited tokens (',' by default) out of one line of text.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

class StringTokenizer
{
public:
    // The text is trimmed of spaces and tabs first.
    explicit StringTokenizer(const std::string& text, char separator = ',');

    // The next token, trimmed of spaces and tabs; false when none is left. With skip-empty
    // set, empty tokens are passed over.
    bool NextToken(std::string* token = nullptr);
    bool NextToken(std::string& token) { return NextToken(&token); }

    // Each reads the next token as a number; the output keeps its value when no token is left.
    StringTokenizer& ReadInt(int& value);
    StringTokenizer& ReadUInt(unsigned& value);
    StringTokenizer& ReadFloat(float& value);

    void SetSkipEmpty(bool skip) { mSkipEmpty = skip; }
    bool IsDone() const { return mPosition < 0; }

private:
    std::string mText;
    char mSeparator;
    int32_t mPosition = 0;
    bool mSkipEmpty = false;
};

} // namespace Pavo
