// The framework's own small XML reader: a forgiving tokenizer over the file layer that hands
// out one node at a time (start tag with attributes, end tag, text, declaration; comments
// are skipped), keeps the path of open elements and counts lines for error messages.
// 8-bit, UTF-8 and UTF-16 (LE/BE) files are told apart by their signature.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PakFile;

namespace Pavo {

class XMLParserElement
{
public:
    enum Type
    {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_ELEMENT = 3, // text
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5
    };

    int mType = TYPE_NONE;
    // The parser's path of open elements when the node began ("a/b"; empty at the top).
    std::wstring mSection;
    // Element name, text, or the target of a declaration.
    std::wstring mValue;
    // The rest of a declaration after its target, or the body of a comment.
    std::wstring mInstruction;
    std::map<std::wstring, std::wstring> mAttributes;
    // Attribute names in the order they were added; a name given again is listed again.
    std::vector<std::wstring> mAttributeOrder;

    void Reset(const std::wstring& section);
};

// Replaces the entities lt, amp, gt, quot, apos, nbsp (a space) and cr (a line feed); any
// other "&name;" becomes "&".  One pass; no numeric entities.
std::wstring XMLDecode(const std::wstring& text);

class XMLParser
{
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenFile(const std::string& path);
    // Fills element with the next node; false at the end of input or on an error.
    bool NextElement(XMLParserElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::wstring GetErrorText() const { return mErrorText; }
    std::string GetFileName() const { return mFileName; }
    int GetCurrentLine() const { return mLineNum; }

    // Inserts the pair; a name already present takes the new value.  "/" is not listed in
    // the order.
    void AddAttribute(XMLParserElement* element, const std::wstring& name, const std::wstring& value);

private:
    enum class Reader
    {
        Byte,
        Utf16,
        Utf8
    };

    void Fail(const std::wstring& error);
    void CloseFile();
    // One byte of the file, or -1 at its end.
    int ReadByte();
    // One UTF-16 unit: false when there is none; illegal is set for malformed input.
    bool GetChar(wchar_t& ch, bool& illegal);
    bool ReadByteChar(wchar_t& ch);
    bool ReadUtf16Char(wchar_t& ch);
    bool ReadUtf8Char(wchar_t& ch, bool& illegal);
    // Splits a code point beyond U+FFFF into a surrogate pair; the trail unit comes next.
    wchar_t EmitCodePoint(uint32_t cp);
    void PushBack(const std::wstring& text);

    std::string mFileName;
    std::wstring mErrorText;
    int mLineNum = 0;
    PakFile* mFile = nullptr;
    bool mHasFailed = false;
    std::vector<wchar_t> mPushBack;
    std::wstring mSection;
    Reader mReader = Reader::Byte;
    bool mFirstChar = true;
    bool mBigEndian = false;
    // The trail surrogate of a character beyond U+FFFF, not yet handed out (0: none).
    wchar_t mPendingTrail = 0;

    uint8_t mBuffer[4096];
    size_t mBufferPos = 0;
    size_t mBufferLen = 0;
    bool mEndOfFile = false;
    // Set for 8-bit and UTF-8 text read from an archive entry.
    bool mSkipCarriageReturns = false;
};

} // namespace Pavo
