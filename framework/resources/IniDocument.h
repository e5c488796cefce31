// The order-keeping ini document: every section, key and comment in file order, sections and
// keys found without regard to ASCII letter case, written back with its comments and the line
// end it learned from the file it read.  Narrow documents hold bytes (profiles, sound table,
// game-ini defaults); wide ones hold UTF-16 code units and are stored as UTF-16 LE with a BOM
// (settings, language table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct PakFile;

namespace Pavo {

// Cursor and node kinds; the cursor mask uses the same bits plus INI_IN_SECTION.
enum IniKind
{
    INI_END = 0,
    INI_SECTION = 1,
    INI_KEY = 2,
    INI_COMMENT = 4,
    INI_IN_SECTION = 8,
};

// Entry flags of comments.
enum IniEntryFlag : uint32_t
{
    INI_COMMENT_BEGINS_LINE = 1,
    INI_COMMENT_TEXT_FOLLOWS = 2,
};

// ASCII-only case-insensitive ordering (stricmp / wcsicmp in the C locale).
template <class T> struct IniLessNoCase
{
    bool operator()(const std::basic_string<T>& a, const std::basic_string<T>& b) const;
};
template <class T> int IniCompareNoCase(const std::basic_string<T>& a, const std::basic_string<T>& b);

// A key or a comment; also the node the text reader produces (kind 1 for a section header).
template <class T> struct IniEntry
{
    int kind = INI_KEY;
    std::basic_string<T> name; // key name, section name, or a comment's whole text
    std::basic_string<T> value;
    uint32_t flags = 0;
    int position = 0;
};

template <class T> struct IniDocSection
{
    std::basic_string<T> name;
    // Keys only: comments never collide, so they need no index entry.
    std::map<std::basic_string<T>, IniEntry<T>*, IniLessNoCase<T>> index;
    std::vector<std::unique_ptr<IniEntry<T>>> order;
    int position = 0;
};

template <class T> class IniDocument;
class IniByteSource;

// A position in a document.  Name and value point into the document (value only on a key, and
// writing through it changes the key); they are valid until the next insert or erase.
template <class T> class IniCursor
{
public:
    using String = std::basic_string<T>;

    IniDocument<T>* document = nullptr;
    int kind = INI_END;
    const String* name = nullptr;
    String* value = nullptr;
    int mask = INI_SECTION | INI_KEY | INI_COMMENT;
    int sectionIndex = 0;
    int entryIndex = 0;

    void Next();
    void Resolve();
    void SetNode(IniEntry<T>& entry);
    String GetName() const;
    String GetValue() const;
    // The value read like "%d": leading white space, a sign, digits; 0 when there is no number.
    int GetInt() const;

    bool operator==(const IniCursor& o) const
    {
        return kind == o.kind && sectionIndex == o.sectionIndex && entryIndex == o.entryIndex;
    }
    bool operator!=(const IniCursor& o) const { return !(*this == o); }

private:
    void Step();
    void StepToNextSection();
};

template <class T> class IniDocument
{
public:
    using String = std::basic_string<T>;
    using Cursor = IniCursor<T>;
    using Entry = IniEntry<T>;
    using Section = IniDocSection<T>;

    IniDocument();
    ~IniDocument();
    IniDocument(const IniDocument&) = delete;
    IniDocument& operator=(const IniDocument&) = delete;
    static void Delete(IniDocument* document);

    Cursor MakeCursor(bool first, int mask = INI_SECTION | INI_KEY | INI_COMMENT);
    static const Cursor& EndCursor();

    Cursor FindSection(const String& name);
    Cursor Find(const String& section, const String& key);
    bool HasKey(const String& section, const String& key);
    bool GetKeyNames(const String& section, std::vector<String>& list);

    std::pair<Cursor, bool> InsertSection(const String& name, const Cursor& where);
    Cursor AddSection(const String& name);
    std::pair<Cursor, bool> InsertEntry(const Entry& entry, const Cursor& where);
    std::pair<Cursor, bool> InsertKey(const String& key, const String& value, const Cursor& where);
    Cursor AddKey(const Cursor& section, const String& key);
    Cursor Erase(const Cursor& cursor);
    void Clear();

    int SectionCount() const { return static_cast<int>(mOrder.size()); }
    const Section& GetSection(int index) const { return *mOrder[index]; }
    Section& GetSection(int index) { return *mOrder[index]; }

    // Through the file layer (archives first, then the disk); false when the file cannot be
    // opened, in which case the document keeps its content.
    static bool LoadFile(const char* path, IniDocument& document);
    // To the disk, replacing the file atomically; false when it cannot be written.
    static bool SaveFile(const char* path, const IniDocument& document);
    // The same for files named in UTF-16 (per-user files), read from the disk only.
    static bool LoadFile(const wchar_t* path, IniDocument& document);
    static bool SaveFile(const wchar_t* path, const IniDocument& document);
    // Clears the document and loads everything the stream yields (a wide stream's first two
    // bytes, the byte-order mark, are dropped unchecked).
    static void ReadAll(IniDocument& document, IniByteSource& stream);
    // The file's bytes exactly as SaveFile writes them: every name and value reads back as it
    // is, except that a wide section, key or comment holding a unit past 16 bits is left out
    // (and logged).
    String Serialize() const;
    std::string SerializeBytes() const;

    // Line end learned from the last file read (CR LF until one was seen).
    String GetLineEnd() const { return String(mLineEnd, mLineEndLength); }

private:
    template <class> friend class IniCursor;
    template <class> friend class IniReader;
    template <class> friend struct IniNodeParser;

    Cursor CursorOn(int kind, int section, int entry, int mask);
    void RenumberSections(size_t from);
    static void RenumberEntries(Section& section, size_t from);
    Section* InsertUnnamedFirst();

    std::map<String, Section*, IniLessNoCase<T>> mIndex;
    std::vector<std::unique_ptr<Section>> mOrder;

    // Text-format state of the reader.
    T mCurrentChar = 0;
    bool mCharPending = false;
    bool mCarriedSlash = false;
    bool mCommentBeginsLine = true;
    int mLineEndLearning = 0;
    T mLineEnd[2] = {'\r', '\n'};
    int mLineEndLength = 2;
};

// Byte sources the reader works on.
class IniByteSource
{
public:
    virtual ~IniByteSource() = default;
    // Fills buffer with up to count bytes; fewer only at the end or on failure.
    virtual size_t ReadBytes(void* buffer, size_t count) = 0;
};

// A file-layer handle (not owned), buffered.
class IniPakStream : public IniByteSource
{
public:
    IniPakStream(PakFile* file, bool wide) : mFile(file), mWide(wide) {}
    size_t ReadBytes(void* buffer, size_t count) override;
    bool IsWide() const { return mWide; }

private:
    PakFile* mFile;
    bool mWide;
    unsigned char mBuffer[4096];
    size_t mBufferPos = 0;
    size_t mBufferLen = 0;
};

// A standard input stream.
class IniStdIStream : public IniByteSource
{
public:
    explicit IniStdIStream(std::istream* stream) : mStream(stream) {}
    // Drops the two bytes of a byte-order mark when wide and the stream is good.
    virtual void SkipByteOrderMark(bool wide);
    size_t ReadBytes(void* buffer, size_t count) override;

protected:
    std::istream* mStream;
};

// A disk file read without newline translation, never through the archives.  A failed open
// leaves the stream failed, so it yields nothing.
class IniStdIFile : public IniStdIStream
{
public:
    // Windows-style names (ANSI code page, or UTF-16) resolved by the platform layer.
    explicit IniStdIFile(const char* path);
    explicit IniStdIFile(const wchar_t* path);
    bool IsOpen() const { return mFile.is_open(); }

private:
    std::ifstream mFile;
};

// Reads a document node by node: in store mode every node goes into the document, in walk
// mode the cursor only shows the node just read.
template <class T> class IniReader
{
public:
    // Store mode (used by loading).
    IniReader(IniDocument<T>& document, IniPakStream& stream, int mask = INI_SECTION | INI_KEY | INI_COMMENT);
    // Walk mode.
    IniReader(IniDocument<T>& document, IniStdIStream& stream,
              int mask = INI_SECTION | INI_KEY | INI_COMMENT);
    // Either mode over any byte source.
    IniReader(IniDocument<T>& document, IniByteSource& stream, bool store, int mask);
    void Next();

    IniCursor<T> cursor;
    IniEntry<T> node;

private:
    void Start();
    bool ReadNode();

    IniDocument<T>* mDocument;
    IniByteSource* mStream;
    bool mStore;
};

using IniDocumentA = IniDocument<char>;
using IniDocumentW = IniDocument<wchar_t>;

} // namespace Pavo
