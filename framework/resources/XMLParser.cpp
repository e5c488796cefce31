/*
 * Reads an XML-like file one node at a time and hands each node to the caller as an
 * XMLParserElement. Bytes come from a 4096-byte buffer over the pak file. A reader picked in
 * OpenFile from the file's signature turns them into UTF-16 units. GetChar serves pushed-back
 * characters first, then a parked trail surrogate, then that reader. NextElement runs a per-node
 * state machine over those units and keeps mSection as the slash-joined path of open elements.
 * OpenFile must succeed before NextElement yields nodes, and after Fail every NextElement call
 * returns false until the next OpenFile.
 */
#include "framework/resources/XMLParser.h"

#include "framework/resources/PakInterface.h"
#include "platform/win32/Win32.h"

#include <cstdio>

namespace Pavo {

namespace {

// ASCII white space, on the whole character: a letter such as U+0420 must not count as a
// space because its low byte is 0x20.
bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// n is the suffix length given by the caller; the size test keeps s.size() - n from wrapping below
// zero.
bool EndsWith(const std::wstring& s, const wchar_t* suffix, size_t n)
{
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::wstring Widen(const std::string& narrow)
{
    if (narrow.empty())
        return {};
    // The first call only measures the wide length in the system ANSI code page; if it fails, each
    // byte is widened to the unit of the same value, so 0xE9 becomes U+00E9.
    int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    if (n <= 0) {
        std::wstring out;
        for (char c : narrow)
            out += static_cast<wchar_t>(static_cast<unsigned char>(c));
        return out;
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), out.data(), n);
    return out;
}

} // namespace

// The node starts at the given path, and every other field is cleared so nothing from the previous
// node carries over.
void XMLParserElement::Reset(const std::wstring& section)
{
    mType = TYPE_NONE;
    mSection = section;
    mValue.clear();
    mInstruction.clear();
    mAttributes.clear();
    mAttributeOrder.clear();
}

// Only an '&' with a ';' somewhere after it is taken as an entity, and the name is everything
// between them, so "a&lt;b" gives "a<b", "&x;" gives "&" and "a & b" with no ';' is copied as it
// stands.
std::wstring XMLDecode(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        size_t semi = c == L'&' ? text.find(L';', i + 1) : std::wstring::npos;
        if (semi == std::wstring::npos) {
            out += c;
            ++i;
            continue;
        }
        std::wstring name = text.substr(i + 1, semi - i - 1);
        if (name == L"lt")
            out += L'<';
        else if (name == L"amp")
            out += L'&';
        else if (name == L"gt")
            out += L'>';
        else if (name == L"quot")
            out += L'"';
        else if (name == L"apos")
            out += L'\'';
        else if (name == L"nbsp")
            out += L' ';
        else if (name == L"cr")
            out += L'\n';
        else
            out += L'&';
        // Scanning resumes after the ';' and decoded output is not rescanned, so "&amp;lt;" yields
        // "&lt;".
        i = semi + 1;
    }
    return out;
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser()
{
    CloseFile();
}

void XMLParser::CloseFile()
{
    // Clearing mFile makes a second call do nothing, which OpenFile and the destructor rely on.
    if (mFile != nullptr) {
        PakClose(mFile);
        mFile = nullptr;
    }
}

// Only the latest message is kept; mHasFailed makes later NextElement calls return false at once.
void XMLParser::Fail(const std::wstring& error)
{
    mHasFailed = true;
    mErrorText = error;
}

bool XMLParser::OpenFile(const std::string& path)
{
    // Pushed-back characters, a parked trail unit and buffered bytes of an earlier file are
    // dropped before anything is read.
    CloseFile();
    mPushBack.clear();
    mPendingTrail = 0;
    mBufferPos = mBufferLen = 0;
    mEndOfFile = false;

    mFile = PakOpenText(path.c_str());
    if (mFile == nullptr) {
        mLineNum = 0;
        Fail(L"Unable to open file " + Widen(path));
        return false;
    }

    // Look at the signature and seek back rather than pushing bytes back into the stream.
    uint8_t sig[3] = {0, 0, 0};
    // A short file may return fewer than 3 bytes; the zeroed array and the got checks keep such a
    // file from matching a signature.
    size_t got = PakRead(sig, 1, 3, mFile);
    // Rewinding lets the character readers see the signature as their first character and drop it
    // through mFirstChar.
    PakSeek(mFile, 0, SEEK_SET);
    mReader = Reader::Byte;
    // FF FE and FE FF both pick the UTF-16 reader, which starts little-endian and settles the byte
    // order from the first unit.
    if (got >= 2 && ((sig[0] == 0xFF && sig[1] == 0xFE) || (sig[0] == 0xFE && sig[1] == 0xFF)))
        mReader = Reader::Utf16;
    else if (got >= 3 && sig[0] == 0xEF && sig[1] == 0xBB && sig[2] == 0xBF)
        mReader = Reader::Utf8;

    if (mReader == Reader::Utf16) {
        // UTF-16 is read byte-exact: text-mode translation of the disk stream would eat the
        // 0x0D 0x0A and 0x1A bytes that are parts of code units.
        PakFile* binary = PakOpen(path.c_str());
        // If the byte-exact open fails, the text-mode handle is kept.
        if (binary != nullptr) {
            CloseFile();
            mFile = binary;
        }
    }

    // An archive entry holds the bytes as stored, CR LF included, where a disk file read in
    // text mode has lost the CR: 8-bit and UTF-8 text from an archive drops its CR bytes, so
    // both give the same nodes.
    mSkipCarriageReturns = mReader != Reader::Utf16 && mFile->mRecord != nullptr;

    mFileName = path;
    mSection.clear();
    mErrorText.clear();
    mLineNum = 1;
    mHasFailed = false;
    // mFirstChar lets the UTF-8 and UTF-16 readers drop a leading byte-order mark.
    mFirstChar = true;
    mBigEndian = false;
    return true;
}

// mEndOfFile latches after a zero-length read, so PakRead is not called again; the loop lets a
// dropped CR be replaced by the next byte, even across a refill.
int XMLParser::ReadByte()
{
    for (;;) {
        if (mBufferPos >= mBufferLen) {
            if (mEndOfFile || mFile == nullptr)
                return -1;
            mBufferLen = PakRead(mBuffer, 1, sizeof(mBuffer), mFile);
            mBufferPos = 0;
            if (mBufferLen == 0) {
                mEndOfFile = true;
                return -1;
            }
        }
        uint8_t b = mBuffer[mBufferPos++];
        if (b != '\r' || !mSkipCarriageReturns)
            return b;
    }
}

bool XMLParser::ReadByteChar(wchar_t& ch)
{
    int b = ReadByte();
    if (b < 0)
        return false;
    // Each byte maps to the unit of the same value; no code page is applied here.
    ch = static_cast<wchar_t>(b);
    return true;
}

// Two bytes make one unit, and a lone last byte counts as end of input; the loop repeats only to
// drop a byte-order mark.
bool XMLParser::ReadUtf16Char(wchar_t& ch)
{
    for (;;) {
        int b0 = ReadByte();
        int b1 = b0 < 0 ? -1 : ReadByte();
        if (b1 < 0)
            return false;
        uint32_t unit =
            mBigEndian ? static_cast<uint32_t>((b0 << 8) | b1) : static_cast<uint32_t>((b1 << 8) | b0);
        if (mFirstChar) {
            mFirstChar = false;
            if (unit == 0xFEFF)
                continue;
            // A first unit of 0xFFFE means the file is big-endian: FE FF was read the wrong way
            // round, so the order flips and the mark is dropped.
            if (unit == 0xFFFE) {
                mBigEndian = true;
                continue;
            }
        }
        // A lead surrogate needs its trail at once; the trail is range-checked and parked in
        // mPendingTrail, so GetChar returns it on the next call.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            int t0 = ReadByte();
            int t1 = t0 < 0 ? -1 : ReadByte();
            if (t1 < 0)
                return false;
            uint32_t trail =
                mBigEndian ? static_cast<uint32_t>((t0 << 8) | t1) : static_cast<uint32_t>((t1 << 8) | t0);
            if (trail < 0xDC00 || trail > 0xDFFF)
                return false;
            mPendingTrail = static_cast<wchar_t>(trail);
        }
        ch = static_cast<wchar_t>(unit);
        return true;
    }
}

// For U+1F600, cp becomes 0xF600, the lead is 0xD800 + 0x3D = 0xD83D, and the parked trail is
// 0xDC00 + 0x200 = 0xDE00.
wchar_t XMLParser::EmitCodePoint(uint32_t cp)
{
    if (cp <= 0xFFFF)
        return static_cast<wchar_t>(cp);
    cp -= 0x10000;
    mPendingTrail = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    return static_cast<wchar_t>(0xD800 + (cp >> 10));
}

// The lead byte sets the number of continuation bytes and the starting bits; a bare continuation
// byte (0x80-0xBF) or a lead of 0xFC or above sets illegal.
bool XMLParser::ReadUtf8Char(wchar_t& ch, bool& illegal)
{
    for (;;) {
        int lead = ReadByte();
        if (lead < 0)
            return false;
        int follow = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = static_cast<uint32_t>(lead);
        } else if (lead < 0xC0 || lead >= 0xFC) {
            illegal = true;
            return false;
        } else if (lead < 0xE0) {
            follow = 1;
            cp = static_cast<uint32_t>(lead & 0x1F);
        } else if (lead < 0xF0) {
            follow = 2;
            cp = static_cast<uint32_t>(lead & 0x0F);
        } else if (lead < 0xF8) {
            follow = 3;
            cp = static_cast<uint32_t>(lead & 0x07);
        } else {
            follow = 4;
            cp = static_cast<uint32_t>(lead & 0x03);
        }
        // C0 and C1 could only encode values below 0x80, so they are rejected as overlong.
        if (lead == 0xC0 || lead == 0xC1) {
            illegal = true;
            return false;
        }
        for (int i = 0; i < follow; ++i) {
            int b = ReadByte();
            if (b < 0 || (b & 0xC0) != 0x80) {
                illegal = true;
                return false;
            }
            // The minimum for the first continuation byte rejects overlong 3-, 4- and 5-byte
            // forms; for example, E0 80 80 would encode a value below 0x800.
            if (i == 0 &&
                ((lead == 0xE0 && b < 0xA0) || (lead == 0xF0 && b < 0x90) || (lead == 0xF8 && b < 0x88))) {
                illegal = true;
                return false;
            }
            // For E2 82 AC, cp goes 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | static_cast<uint32_t>(b & 0x3F);
        }
        // Surrogate code points and the noncharacters U+FFFE and U+FFFF set illegal.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
            illegal = true;
            return false;
        }
        // Well-formed but past what UTF-16 can carry (long 4-byte and 5-byte forms).
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        if (mFirstChar) {
            mFirstChar = false;
            if (cp == 0xFEFF)
                continue;
        }
        ch = EmitCodePoint(cp);
        return true;
    }
}

// Pushed-back text is served last-in first-out, before a parked trail and before new input.
bool XMLParser::GetChar(wchar_t& ch, bool& illegal)
{
    if (!mPushBack.empty()) {
        ch = mPushBack.back();
        mPushBack.pop_back();
        return true;
    }
    if (mPendingTrail != 0) {
        ch = mPendingTrail;
        mPendingTrail = 0;
        return true;
    }
    switch (mReader) {
    case Reader::Utf16:
        return ReadUtf16Char(ch);
    case Reader::Utf8:
        return ReadUtf8Char(ch, illegal);
    case Reader::Byte:
    default:
        return ReadByteChar(ch);
    }
}

// Characters are stored in reverse, so popping from the back gives the text in order: "</a>" comes
// out as '<', '/', 'a', '>'.
void XMLParser::PushBack(const std::wstring& text)
{
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        mPushBack.push_back(*it);
}

void XMLParser::AddAttribute(XMLParserElement* element, const std::wstring& name, const std::wstring& value)
{
    element->mAttributes[name] = value;
    // A bare "/" before '>' in a start tag arrives here as an attribute; it stays in the map but
    // not in the order.
    if (name != L"/")
        element->mAttributeOrder.push_back(name);
}

// Runs one node per pass of the outer loop; a finished comment starts a fresh pass, so comments
// never reach the caller.
bool XMLParser::NextElement(XMLParserElement* element)
{
    if (mHasFailed || mFile == nullptr)
        return false;

    using E = XMLParserElement;
    for (;;) {
        element->Reset(mSection);
        bool pendingSpace = false;
        bool inQuote = false;
        bool quoteClosed = false;
        bool attributeMode = false;
        bool inValue = false;
        std::wstring attrName;
        std::wstring attrValue;
        std::wstring lastAttrName;
        bool hasLastAttr = false; // an attribute name may be empty
        bool skipNode = false;

        // An attribute is pending once a name has been collected or an '=' has been seen, which
        // allows an empty name such as in ="x".
        auto hasPendingAttribute = [&] { return attributeMode && (!attrName.empty() || inValue); };
        // The name is decoded once and remembered, so the '>' handling can strip a trailing '/'
        // from the last value.
        auto addPendingAttribute = [&] {
            if (hasPendingAttribute()) {
                std::wstring name = XMLDecode(attrName);
                AddAttribute(element, name, XMLDecode(attrValue));
                lastAttrName = name;
                hasLastAttr = true;
            }
            attrName.clear();
            attrValue.clear();
            inValue = false;
        };

        for (;;) {
            wchar_t c = 0;
            bool illegal = false;
            // Running out of input before a node has begun ends the document without an error;
            // running out inside a node is a failure.
            if (!GetChar(c, illegal)) {
                // A byte that is no character is the fault, wherever the node stood.
                if (illegal)
                    Fail(L"Illegal Character");
                else if (element->mType != E::TYPE_NONE)
                    Fail(L"Unexpected End of File");
                return false;
            }
            // Every line feed is counted, including those inside quotes, comments and
            // declarations.
            if (c == L'\n')
                ++mLineNum;

            // Inside a comment, quotes and '<' mean nothing; everything up to "-->" goes into
            // mInstruction.
            if (element->mType == E::TYPE_COMMENT) {
                element->mInstruction += c;
                if (c == L'>' && EndsWith(element->mInstruction, L"-->", 3)) {
                    element->mInstruction.resize(element->mInstruction.size() - 3);
                    skipNode = true;
                    break;
                }
                continue;
            }
            // The target goes into mValue until the first white space, and everything after it
            // goes into mInstruction: <?xml version="1.0"?> gives "xml" and ` version="1.0"`.
            if (element->mType == E::TYPE_INSTRUCTION) {
                std::wstring& target = (!element->mInstruction.empty() || IsXmlSpace(c))
                                           ? element->mInstruction
                                           : element->mValue;
                target += c;
                if (c == L'>' && EndsWith(target, L"?>", 2)) {
                    target.resize(target.size() - 2);
                    break;
                }
                continue;
            }

            bool store = true;
            // Quote marks are kept only in text nodes and dropped inside tags; quoteClosed records
            // that a quoted value ended, even an empty one.
            if (c == L'"') {
                inQuote = !inQuote;
                if (!inQuote)
                    quoteClosed = true;
                store = element->mType == E::TYPE_NONE || element->mType == E::TYPE_ELEMENT;
            } else if (!inQuote) {
                if (c == L'<') {
                    // A '<' ends a text node and is pushed back so that it opens the next node.
                    if (element->mType == E::TYPE_ELEMENT) {
                        mPushBack.push_back(c);
                        break;
                    }
                    if (element->mType == E::TYPE_NONE) {
                        element->mType = E::TYPE_START;
                        continue;
                    }
                    Fail(L"Unexpected '<'");
                    return false;
                }
                if (c == L'>') {
                    if (element->mType == E::TYPE_START) {
                        // An empty element is found three ways: "<a />" (a "/" collected as its
                        // own attribute), a last value ending in '/' as in <a b="c"/>, or a bare
                        // name ending in '/' as in <a/>.
                        bool empty = attrName == L"/" && hasPendingAttribute();
                        addPendingAttribute();
                        if (!empty && hasLastAttr) {
                            auto it = element->mAttributes.find(lastAttrName);
                            if (it != element->mAttributes.end() && !it->second.empty() &&
                                it->second.back() == L'/') {
                                it->second.pop_back();
                                empty = true;
                            }
                        }
                        if (!empty && element->mAttributes.empty() && !element->mValue.empty() &&
                            element->mValue.back() == L'/') {
                            element->mValue.pop_back();
                            empty = true;
                        }
                        // The synthetic end tag makes the caller see a start node followed by a
                        // matching end node, and it unwinds mSection the same way.
                        if (empty)
                            PushBack(L"</" + element->mValue + L">");
                        // With mSection "a", <b> makes the path "a/b".
                        if (!mSection.empty())
                            mSection += L'/';
                        mSection += element->mValue;
                        break;
                    }
                    if (element->mType == E::TYPE_END) {
                        if (mSection.empty()) {
                            Fail(L"Unexpected End");
                            return false;
                        }
                        // The end tag must match the last path segment: with "a/b", </b> passes
                        // and leaves "a".
                        size_t slash = mSection.rfind(L'/');
                        std::wstring last =
                            slash == std::wstring::npos ? mSection : mSection.substr(slash + 1);
                        if (last != element->mValue) {
                            Fail(L"End '" + element->mValue + L"' Doesn't Match Start '" + last + L"'");
                            return false;
                        }
                        mSection.resize(slash == std::wstring::npos ? 0 : slash);
                        break;
                    }
                    Fail(L"Unexpected '>'");
                    return false;
                }
                // A '/' or '?' right after '<', before any name character, selects an end tag or a
                // declaration.
                if (element->mType == E::TYPE_START && element->mValue.empty() && !attributeMode) {
                    if (c == L'/') {
                        element->mType = E::TYPE_END;
                        continue;
                    }
                    if (c == L'?') {
                        element->mType = E::TYPE_INSTRUCTION;
                        continue;
                    }
                }
                // Runs of white space collapse into one pending space, used only before a later
                // stored character, so "  hi   there  " becomes "hi there".
                if (IsXmlSpace(c)) {
                    if (!element->mValue.empty())
                        pendingSpace = true;
                    // "!--" was collected as a tag name; white space after it switches to comment
                    // mode.
                    if (element->mType == E::TYPE_START && element->mValue == L"!--")
                        element->mType = E::TYPE_COMMENT;
                    continue;
                }
                // Control characters below '!' outside quotes fail the parse.
                if (c < 33) {
                    Fail(L"Illegal Character");
                    return false;
                }
            }
            if (!store)
                continue;

            // Store the character.
            if (element->mType == E::TYPE_NONE)
                element->mType = E::TYPE_ELEMENT;
            if (element->mType == E::TYPE_ELEMENT || element->mType == E::TYPE_END) {
                if (pendingSpace) {
                    element->mValue += L' ';
                    pendingSpace = false;
                }
                element->mValue += c;
                continue;
            }
            // A start tag.
            if (pendingSpace) {
                pendingSpace = false;
                if (!attributeMode) {
                    attributeMode = true;
                } else if ((!inValue && c != L'=') || (inValue && (!attrValue.empty() || quoteClosed))) {
                    addPendingAttribute();
                }
            }
            if (attributeMode) {
                if (c == L'=') {
                    inValue = true;
                    quoteClosed = false;
                } else if (inValue) {
                    attrValue += c;
                } else {
                    attrName += c;
                }
            } else {
                element->mValue += c;
            }
        }

        // The node is finished.
        addPendingAttribute();
        element->mValue = XMLDecode(element->mValue);
        if (!skipNode)
            return true;
    }
}

} // namespace Pavo
