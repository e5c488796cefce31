// The text format of IniDocument: the character-level reader, the node reader, the writer and
// the streams.  Files are read one character (byte or UTF-16 unit) at a time.
#include "framework/base/AnsiText.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "framework/resources/PakInterface.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"

#include <cstdint>
#include <string>

namespace Pavo {

namespace {

template <class T> bool IsLineEnd(T c)
{
    return c == '\n' || c == '\r';
}

template <class T> bool IsBlank(T c)
{
    return c == ' ' || c == '\t';
}

template <class T> bool IsOpenBlockComment(const std::basic_string<T>& text)
{
    if (text.size() < 2 || text[0] != '/' || text[1] != '*')
        return false;
    // The reader closes a block at the first slash after a star, the opening star included
    // ("/*/" is a whole comment).
    for (size_t i = 2; i < text.size(); ++i)
        if (text[i] == '/' && text[i - 1] == '*')
            return false;
    return true;
}

// What a piece of text is in the file, for the characters that must be escaped in it.
enum class IniText
{
    Section, // between "[" and "]"
    Key,     // before "="
    Value,
};

// Text the reader would take for a line end, a comment, an escape or the end of the text goes
// out escaped, so names and values read back as they were: "=" in a key name, "[" opening one
// (it would open a section), "]" in a section name, and blanks at the ends of any of them (the
// reader skips or trims unescaped ones).
template <class T>
void AppendEscaped(std::basic_string<T>& out, const std::basic_string<T>& text, IniText kind)
{
    for (size_t i = 0; i < text.size(); ++i) {
        T c = text[i];
        bool last = i + 1 == text.size();
        bool escape = c == '#' || c == ';' || c == '\\' ||
                      (c == '/' && (last || text[i + 1] == '/' || text[i + 1] == '*')) ||
                      (IsBlank(c) && (i == 0 || last)) ||
                      (kind == IniText::Key && (c == '=' || (i == 0 && c == '['))) ||
                      (kind == IniText::Section && c == ']');
        if (c == '\n') {
            out.push_back('\\');
            out.push_back('n');
        } else if (c == '\r') {
            out.push_back('\\');
            out.push_back('r');
        } else {
            if (escape)
                out.push_back('\\');
            out.push_back(c);
        }
    }
}

// A wide document stores two bytes per character: a unit outside them cannot be written.
template <class T> bool Storable(T c)
{
    if constexpr (sizeof(T) > 2)
        return static_cast<uint32_t>(c) <= 0xFFFF;
    return true;
}

template <class T> bool Storable(const std::basic_string<T>& text)
{
    for (T c : text)
        if (!Storable(c))
            return false;
    return true;
}

// A name for the log: narrow text as it is, wide text in the ANSI code page with what it cannot
// hold as "?".
template <class T> std::string LogText(const std::basic_string<T>& text)
{
    if constexpr (sizeof(T) == 1) {
        return text;
    } else {
        std::wstring units(text);
        for (auto& c : units)
            if (!Storable(c))
                c = L'?';
        return WideToAnsiText(units);
    }
}

template <class T> bool IsBlockComment(const std::basic_string<T>& text)
{
    return text.size() >= 2 && text[0] == '/' && text[1] == '*';
}

template <class T> std::basic_string<T> CloseBlock()
{
    return std::basic_string<T>{T(' '), T('*'), T('/')};
}

} // namespace

// One node at a time, character by character.  The document holds what crosses node borders
// (the pending character, a carried slash, the comment-begins-line flag, the learned line end).
template <class T> struct IniNodeParser
{
    using String = std::basic_string<T>;

    IniDocument<T>& doc;
    IniEntry<T>& node;

    bool escape = false;
    bool slash = false; // a '/' waits; inside a block comment: the last character was '*'
    bool lineEnded = false;
    bool continuation = false;
    int continuationCount = 0;
    bool block = false;
    bool second = false; // key: '=' seen; comment: block comment closed
    bool inSectionName = true;
    // Escaped characters at the edges of a value or a section name are text, not blanks to trim;
    // so are those at the end of a key name.
    size_t keepFrom = String::npos;
    size_t keepTo = 0;
    size_t nameKeepTo = 0;

    IniNodeParser(IniDocument<T>& d, IniEntry<T>& n) : doc(d), node(n) { slash = doc.mCarriedSlash; }

    void LearnLineEnd(T c)
    {
        if (doc.mLineEndLearning == 0) {
            doc.mLineEnd[0] = c;
            doc.mLineEndLength = 1;
            doc.mLineEndLearning = 1;
        } else if (doc.mLineEndLearning == 1) {
            if (c == '\n' && doc.mLineEnd[0] == '\r') {
                doc.mLineEnd[1] = '\n';
                doc.mLineEndLength = 2;
            } else if (c == '\r' && doc.mLineEnd[0] == '\n') {
                doc.mLineEnd[1] = '\r';
                doc.mLineEndLength = 2;
            }
            doc.mLineEndLearning = 2;
        }
    }

    void StartComment(T first)
    {
        node.kind = INI_COMMENT;
        node.flags = doc.mCommentBeginsLine ? uint32_t(INI_COMMENT_BEGINS_LINE) : 0u;
        // Every comment sets the flag again once it has used it, also one begun by a slash, so
        // a comment on the following line still begins its own line.
        doc.mCommentBeginsLine = true;
        node.name.push_back(first);
    }

    // A slash that turned out to be text.
    void AddOrdinarySlash()
    {
        switch (node.kind) {
        case INI_END:
            node.kind = INI_KEY;
            node.name.push_back('/');
            doc.mCommentBeginsLine = true;
            break;
        case INI_SECTION:
            if (inSectionName)
                node.name.push_back('/');
            break;
        case INI_KEY:
            if (second)
                node.value.push_back('/');
            else
                node.name.push_back('/');
            break;
        default:
            break;
        }
    }

    // Returns true when the node is complete; c then begins the next node.
    bool CommentChar(T c)
    {
        if (second) {
            if (!IsBlank(c) && !IsLineEnd(c)) {
                node.flags |= INI_COMMENT_TEXT_FOLLOWS;
                return true;
            }
            return false;
        }
        node.name.push_back(c);
        if (block) {
            if (c == '/' && slash) {
                second = true;
                block = false;
                slash = false;
            } else {
                slash = c == '*';
            }
        }
        return false;
    }

    bool Step(T c)
    {
        bool lineEnd = IsLineEnd(c);
        if (!lineEnd) {
            if (lineEnded && node.kind != INI_END && !block)
                return true;
        } else {
            if (doc.mLineEndLearning != 2)
                LearnLineEnd(c);
            if (escape) {
                escape = false;
                continuation = true;
                continuationCount = 0;
            }
            if (continuation && ++continuationCount <= doc.mLineEndLength)
                return false; // a backslash at the end of a line joins the next line
            if (slash && !block) {
                AddOrdinarySlash();
                slash = false;
            }
        }

        continuation = false;
        lineEnded = lineEnd;
        bool escaped = false;
        if (!block) {
            if (lineEnd)
                return false;
            bool comment = node.kind == INI_COMMENT;
            if (!escape && !slash) {
                if (!comment) {
                    if (c == '#' || c == ';') {
                        if (node.kind != INI_END) {
                            doc.mCommentBeginsLine = false;
                            return true;
                        }
                        StartComment(c);
                        return false;
                    }
                    // Comments keep backslashes and slashes as text.
                    if (c == '\\') {
                        escape = true;
                        return false;
                    }
                    if (c == '/') {
                        slash = true;
                        return false;
                    }
                }
            } else if (!comment) {
                bool wasEscape = escape;
                escape = false;
                slash = false;
                if (wasEscape) {
                    if (c == 'n')
                        c = '\n';
                    else if (c == 'r')
                        c = '\r';
                    escaped = true;
                } else if (c != '/' && c != '*') {
                    AddOrdinarySlash();
                    if (c == '\\') {
                        escape = true;
                        return false;
                    }
                } else {
                    if (node.kind != INI_END) {
                        doc.mCarriedSlash = true;
                        doc.mCommentBeginsLine = false;
                        return true;
                    }
                    doc.mCarriedSlash = false;
                    StartComment('/');
                    node.name.push_back(c);
                    block = c == '*';
                    // The opening star counts as the star a closing slash may follow, so "/*/"
                    // is a whole comment, as files written for this format expect.
                    slash = block;
                    return false;
                }
            }
        }

        switch (node.kind) {
        case INI_COMMENT:
            return CommentChar(c);
        case INI_END:
            // Escaped, a blank, "[" or "=" is the first character of a key name.
            if (IsBlank(c) && !escaped)
                return false;
            doc.mCommentBeginsLine = true;
            if (c == '[' && !escaped) {
                node.kind = INI_SECTION;
            } else {
                node.kind = INI_KEY;
                if (c == '=' && !escaped)
                    second = true;
                else
                    AddNameChar(c, escaped);
            }
            return false;
        case INI_SECTION:
            if (inSectionName) {
                if (c == ']' && !escaped)
                    inSectionName = false;
                else
                    AddKept(node.name, c, escaped);
            }
            return false;
        default:
            if (!second) {
                if (c == '=' && !escaped)
                    second = true;
                else
                    AddNameChar(c, escaped);
            } else {
                AddKept(node.value, c, escaped);
            }
            return false;
        }
    }

    void AddNameChar(T c, bool escaped)
    {
        node.name.push_back(c);
        if (escaped)
            nameKeepTo = node.name.size();
    }

    // To a value or a section name, whose ends are trimmed unless escaped.
    void AddKept(String& text, T c, bool escaped)
    {
        if (escaped && keepFrom == String::npos)
            keepFrom = text.size();
        text.push_back(c);
        if (escaped)
            keepTo = text.size();
    }

    // The stream ended inside the node.
    void AtEnd()
    {
        if (slash && !block)
            AddOrdinarySlash();
        slash = false;
        escape = false;
    }

    void Finish()
    {
        auto trimTrailing = [](String& s, size_t keep) {
            size_t end = s.size();
            while (end > keep && IsBlank(s[end - 1]))
                --end;
            s.resize(end);
        };
        auto trimBoth = [&](String& s) {
            size_t b = 0;
            while (b < s.size() && b < keepFrom && IsBlank(s[b]))
                ++b;
            s.erase(0, b);
            trimTrailing(s, keepTo > b ? keepTo - b : 0);
        };
        if (node.kind == INI_SECTION) {
            trimBoth(node.name);
        } else if (node.kind == INI_KEY) {
            trimBoth(node.value);
            // Unescaped leading blanks never reach the name.
            trimTrailing(node.name, nameKeepTo);
        }
    }
};

namespace {

// One character: a byte, or a little-endian UTF-16 unit.
template <class T> bool ReadUnit(IniByteSource& source, T& out)
{
    if constexpr (sizeof(T) == 1) {
        unsigned char b;
        if (source.ReadBytes(&b, 1) != 1)
            return false;
        out = static_cast<T>(b);
    } else {
        unsigned char b[2];
        if (source.ReadBytes(b, 2) != 2)
            return false;
        out = static_cast<T>(b[0] | (b[1] << 8));
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Streams

size_t IniPakStream::ReadBytes(void* buffer, size_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        if (mBufferPos == mBufferLen) {
            if (!mFile)
                break;
            mBufferLen = PakRead(mBuffer, 1, sizeof(mBuffer), mFile);
            mBufferPos = 0;
            if (mBufferLen == 0)
                break;
        }
        size_t n = mBufferLen - mBufferPos;
        if (n > count - done)
            n = count - done;
        std::copy(mBuffer + mBufferPos, mBuffer + mBufferPos + n, out + done);
        mBufferPos += n;
        done += n;
    }
    return done;
}

void IniStdIStream::SkipByteOrderMark(bool wide)
{
    if (wide && mStream && !mStream->fail()) {
        char bom[2];
        mStream->read(bom, 2);
    }
}

size_t IniStdIStream::ReadBytes(void* buffer, size_t count)
{
    if (!mStream || !*mStream)
        return 0;
    mStream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return static_cast<size_t>(mStream->gcount());
}

IniStdIFile::IniStdIFile(const char* path) : IniStdIStream(&mFile)
{
    mFile.open(Platform::ResolveAnsiPath(path), std::ios::in | std::ios::binary);
}

IniStdIFile::IniStdIFile(const wchar_t* path) : IniStdIStream(&mFile)
{
    mFile.open(Platform::ResolveWidePath(path), std::ios::in | std::ios::binary);
}

// ---------------------------------------------------------------------------------------------
// IniReader

template <class T>
IniReader<T>::IniReader(IniDocument<T>& document, IniPakStream& stream, int mask)
    : mDocument(&document), mStream(&stream), mStore(true)
{
    cursor.mask = mask;
    Start();
}

template <class T>
IniReader<T>::IniReader(IniDocument<T>& document, IniStdIStream& stream, int mask)
    : mDocument(&document), mStream(&stream), mStore(false)
{
    cursor.mask = mask;
    Start();
}

template <class T>
IniReader<T>::IniReader(IniDocument<T>& document, IniByteSource& stream, bool store, int mask)
    : mDocument(&document), mStream(&stream), mStore(store)
{
    cursor.mask = mask;
    Start();
}

template <class T> void IniReader<T>::Start()
{
    cursor.document = mDocument;
    mDocument->mCharPending = false;
    mDocument->mCarriedSlash = false;
    mDocument->mCommentBeginsLine = true;
    mDocument->mLineEndLearning = 0;
    Next();
}

template <class T> bool IniReader<T>::ReadNode()
{
    IniDocument<T>& doc = *mDocument;
    node = IniEntry<T>();
    node.kind = INI_END;
    if (!doc.mCharPending) {
        T c;
        if (!mStream || !ReadUnit(*mStream, c))
            return false;
        doc.mCurrentChar = c;
    }
    IniNodeParser<T> parser(doc, node);
    doc.mCharPending = false;
    for (;;) {
        if (parser.Step(doc.mCurrentChar)) {
            doc.mCharPending = true;
            break;
        }
        T c;
        if (!ReadUnit(*mStream, c)) {
            parser.AtEnd();
            break;
        }
        doc.mCurrentChar = c;
    }
    parser.Finish();
    return node.kind != INI_END;
}

template <class T> void IniReader<T>::Next()
{
    IniDocument<T>& doc = *mDocument;
    for (;;) {
        if (!ReadNode()) {
            cursor = IniDocument<T>::EndCursor();
            cursor.document = mDocument;
            cursor.Resolve();
            return;
        }
        int mask = cursor.mask;
        if (mStore) {
            if (node.kind == INI_SECTION) {
                auto r = doc.InsertSection(node.name, IniDocument<T>::EndCursor());
                if (!r.second)
                    continue; // a repeated header: its entries go on to the last section
                cursor = r.first;
            } else {
                auto r = doc.InsertEntry(node, IniDocument<T>::EndCursor());
                if (!r.second)
                    continue; // a repeated key: the first one wins
                cursor = r.first;
            }
            cursor.mask = mask;
        } else {
            cursor.document = mDocument;
            cursor.SetNode(node);
        }
        if (!(cursor.kind & mask))
            continue;
        if (cursor.kind == INI_SECTION && (mask & INI_IN_SECTION)) {
            if (mStore)
                while (ReadNode()) {
                    if (node.kind == INI_SECTION)
                        doc.InsertSection(node.name, IniDocument<T>::EndCursor());
                    else
                        doc.InsertEntry(node, IniDocument<T>::EndCursor());
                }
            cursor = IniDocument<T>::EndCursor();
            cursor.document = mDocument;
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

template <class T> void IniDocument<T>::ReadAll(IniDocument& document, IniByteSource& stream)
{
    document.Clear();
    if (sizeof(T) > 1) {
        unsigned char bom[2];
        stream.ReadBytes(bom, 2);
    }
    IniReader<T> reader(document, stream, true, INI_SECTION | INI_KEY | INI_COMMENT);
    while (reader.cursor != EndCursor())
        reader.Next();
}

template <class T> bool IniDocument<T>::LoadFile(const char* path, IniDocument& document)
{
    PakFile* file = PakOpen(path);
    if (!file)
        return false;
    {
        IniPakStream stream(file, sizeof(T) > 1);
        ReadAll(document, stream);
    }
    PakClose(file);
    return true;
}

template <class T> typename IniDocument<T>::String IniDocument<T>::Serialize() const
{
    String out;
    String lineEnd(mLineEnd, mLineEndLength);
    bool header = true;
    bool lineWanted = true;
    bool wroteAnything = false;
    bool lineOpen = true;
    for (size_t si = 0; si < mOrder.size(); ++si) {
        const Section& section = *mOrder[si];
        // Left out rather than written as another name: that would read back as a different
        // section or key, or collide with one.
        if (!Storable(section.name)) {
            PLOG_ERROR("Ini section not saved: [%s]: a character the file cannot hold; its %d entries "
                       "are left out with it",
                       LogText(section.name).c_str(), static_cast<int>(section.order.size()));
            continue;
        }
        if (si == 0) {
            header = lineWanted = !section.name.empty();
        } else {
            // Nothing goes before the first header of the file (an empty unnamed section
            // writes nothing at all).
            if (wroteAnything) {
                out += lineEnd;
                out += lineEnd;
            }
            header = true;
        }
        if (header) {
            out.push_back('[');
            AppendEscaped(out, section.name, IniText::Section);
            out.push_back(']');
            wroteAnything = true;
            lineWanted = true; // an entry never shares its header's line
            lineOpen = true;
        }
        for (const auto& entryPtr : section.order) {
            const Entry& entry = *entryPtr;
            if (!Storable(entry.name) || !Storable(entry.value)) {
                PLOG_ERROR("Ini %s not saved: [%s] \"%s\": a character the file cannot hold",
                           entry.kind == INI_KEY ? "key" : "comment", LogText(section.name).c_str(),
                           LogText(entry.name).c_str());
                continue;
            }
            // Nothing may follow a line comment on its line: it would become part of it.
            if ((lineWanted && (entry.kind == INI_KEY || (entry.flags & INI_COMMENT_BEGINS_LINE))) ||
                !lineOpen)
                out += lineEnd;
            if (entry.kind == INI_KEY)
                AppendEscaped(out, entry.name, IniText::Key);
            else
                out += entry.name;
            // A block comment left open at the end of the file it came from would swallow
            // whatever is written after it now: close it unless it stays last.
            if (entry.kind == INI_COMMENT && IsOpenBlockComment(entry.name) &&
                !(si + 1 == mOrder.size() && entryPtr == section.order.back()))
                out += CloseBlock<T>();
            if (entry.kind == INI_KEY) {
                out.push_back('=');
                AppendEscaped(out, entry.value, IniText::Value);
            }
            wroteAnything = true;
            lineWanted = !(entry.kind == INI_COMMENT && (entry.flags & INI_COMMENT_TEXT_FOLLOWS));
            // A block comment is closed by now (see above); other comments run to the line end.
            lineOpen = entry.kind == INI_KEY || IsBlockComment(entry.name);
        }
        if (si == 0 && section.name.empty() && section.order.empty())
            lineWanted = true;
    }
    return out;
}

template <class T> std::string IniDocument<T>::SerializeBytes() const
{
    String text = Serialize();
    std::string bytes;
    if constexpr (sizeof(T) == 1) {
        bytes = text;
    } else {
        bytes.reserve(text.size() * 2 + 2);
        bytes.push_back(static_cast<char>(0xFF));
        bytes.push_back(static_cast<char>(0xFE));
        for (T c : text) {
            auto u = static_cast<uint32_t>(c);
            bytes.push_back(static_cast<char>(u & 0xFF));
            bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
        }
    }
    return bytes;
}

template <class T> bool IniDocument<T>::SaveFile(const char* path, const IniDocument& document)
{
    return Platform::WriteFileAtomic(Platform::ResolveAnsiPath(path), document.SerializeBytes());
}

template <class T> bool IniDocument<T>::LoadFile(const wchar_t* path, IniDocument& document)
{
    IniStdIFile file(path);
    if (!file.IsOpen())
        return false;
    ReadAll(document, file);
    return true;
}

template <class T> bool IniDocument<T>::SaveFile(const wchar_t* path, const IniDocument& document)
{
    return Platform::WriteFileAtomic(Platform::ResolveWidePath(path), document.SerializeBytes());
}

template class IniReader<char>;
template class IniReader<wchar_t>;
template void IniDocument<char>::ReadAll(IniDocument<char>&, IniByteSource&);
template void IniDocument<wchar_t>::ReadAll(IniDocument<wchar_t>&, IniByteSource&);
template bool IniDocument<char>::LoadFile(const char*, IniDocument<char>&);
template bool IniDocument<wchar_t>::LoadFile(const char*, IniDocument<wchar_t>&);
template bool IniDocument<char>::SaveFile(const char*, const IniDocument<char>&);
template bool IniDocument<wchar_t>::SaveFile(const char*, const IniDocument<wchar_t>&);
template bool IniDocument<char>::LoadFile(const wchar_t*, IniDocument<char>&);
template bool IniDocument<wchar_t>::LoadFile(const wchar_t*, IniDocument<wchar_t>&);
template bool IniDocument<char>::SaveFile(const wchar_t*, const IniDocument<char>&);
template bool IniDocument<wchar_t>::SaveFile(const wchar_t*, const IniDocument<wchar_t>&);
template std::string IniDocument<char>::Serialize() const;
template std::wstring IniDocument<wchar_t>::Serialize() const;
template std::string IniDocument<char>::SerializeBytes() const;
template std::string IniDocument<wchar_t>::SerializeBytes() const;

} // namespace Pavo
