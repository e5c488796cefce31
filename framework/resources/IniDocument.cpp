// The in-memory model of IniDocument: cursors, lookups, inserts and erasure.  The text format
// lives in IniDocumentText.cpp.
#include "framework/resources/IniDocument.h"

#include <climits>

namespace Pavo {

namespace {

// Only A to Z are lowered, so 'Q' (0x51) becomes 'q' (0x71). Going through the unsigned type
// leaves bytes above 127 and wide units unchanged.
template <class T> unsigned FoldAscii(T c)
{
    auto u = static_cast<std::make_unsigned_t<T>>(c);
    if (u >= 'A' && u <= 'Z')
        u = static_cast<decltype(u)>(u + ('a' - 'A'));
    return static_cast<unsigned>(u);
}

constexpr int kDefaultMask = INI_SECTION | INI_KEY | INI_COMMENT;

} // namespace

// Folded units are compared up to the shorter length, and a prefix orders first. So "KEY" equals
// "key", and "key" orders before "keys".
template <class T> int IniCompareNoCase(const std::basic_string<T>& a, const std::basic_string<T>& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned ca = FoldAscii(a[i]);
        unsigned cb = FoldAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

template <class T>
bool IniLessNoCase<T>::operator()(const std::basic_string<T>& a, const std::basic_string<T>& b) const
{
    return IniCompareNoCase(a, b) < 0;
}

// ---------------------------------------------------------------------------------------------
// IniCursor

template <class T> void IniCursor<T>::Resolve()
{
    // Both pointers are cleared first, so indices out of range leave the name and value null. Only
    // a key gets a value; a section or a comment gets only a name.
    name = nullptr;
    value = nullptr;
    if (kind == INI_END || !document)
        return;
    if (sectionIndex < 0 || sectionIndex >= document->SectionCount())
        return;
    auto& section = document->GetSection(sectionIndex);
    if (kind == INI_SECTION) {
        name = &section.name;
        return;
    }
    if (entryIndex < 0 || entryIndex >= static_cast<int>(section.order.size()))
        return;
    auto& entry = *section.order[entryIndex];
    name = &entry.name;
    if (kind == INI_KEY)
        value = &entry.value;
}

// Points the cursor at a node held outside the document, such as the reader's own node, and leaves
// the indices untouched.
template <class T> void IniCursor<T>::SetNode(IniEntry<T>& entry)
{
    kind = entry.kind;
    name = &entry.name;
    value = entry.kind == INI_KEY ? &entry.value : nullptr;
}

template <class T> typename IniCursor<T>::String IniCursor<T>::GetName() const
{
    return name ? *name : String();
}

template <class T> typename IniCursor<T>::String IniCursor<T>::GetValue() const
{
    return value ? *value : String();
}

template <class T> int IniCursor<T>::GetInt() const
{
    if (!value)
        return 0;
    const String& s = *value;
    size_t i = 0;
    // Treats the space and the codes 0x09 to 0x0D as white space: tab, line feed, vertical tab,
    // form feed and carriage return.
    auto isSpace = [](T c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < s.size() && isSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    long long result = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        // Digits stop accumulating once the result passes INT_MAX+1, so it cannot overflow.
        // "99999999999" stops at 9999999999 and clamps to INT_MAX, while "-2147483648" gives
        // exactly INT_MIN.
        if (result <= static_cast<long long>(INT_MAX) + 1)
            result = result * 10 + (s[i] - '0');
        ++i;
    }
    if (negative)
        result = -result;
    if (result > INT_MAX)
        return INT_MAX;
    if (result < INT_MIN)
        return INT_MIN;
    return static_cast<int>(result);
}

template <class T> void IniCursor<T>::StepToNextSection()
{
    // With INI_IN_SECTION set, the walk ends at the close of its own section. The END case resets
    // both indices so that the cursor equals EndCursor.
    if (sectionIndex + 1 < document->SectionCount() && !(mask & INI_IN_SECTION)) {
        ++sectionIndex;
        entryIndex = 0;
        kind = INI_SECTION;
    } else {
        kind = INI_END;
        sectionIndex = 0;
        entryIndex = 0;
    }
}

// Advances one place in file order: header, its entries, then the next header. Entries are skipped
// at once when the mask wants neither keys nor comments; Next filters the rest.
template <class T> void IniCursor<T>::Step()
{
    if (kind == INI_END || !document)
        return;
    if (sectionIndex < 0 || sectionIndex >= document->SectionCount()) {
        kind = INI_END;
        sectionIndex = entryIndex = 0;
        return;
    }
    auto& section = document->GetSection(sectionIndex);
    int count = static_cast<int>(section.order.size());
    if (kind == INI_SECTION) {
        if (count > 0 && (mask & (INI_KEY | INI_COMMENT))) {
            entryIndex = 0;
            kind = section.order[0]->kind;
        } else {
            StepToNextSection();
        }
    } else if (entryIndex + 1 < count) {
        ++entryIndex;
        kind = section.order[entryIndex]->kind;
    } else {
        StepToNextSection();
    }
}

template <class T> void IniCursor<T>::Next()
{
    // Steps until the kind is in the mask or the walk reaches END, then points name and value at
    // the landing place.
    do {
        Step();
    } while (kind != INI_END && !(kind & mask));
    Resolve();
}

// ---------------------------------------------------------------------------------------------
// IniDocument: model

template <class T> IniDocument<T>::IniDocument() = default;
template <class T> IniDocument<T>::~IniDocument() = default;

template <class T> void IniDocument<T>::Delete(IniDocument* document)
{
    delete document;
}

// Only the sections and entries go. The learned line end and the reader state remain.
template <class T> void IniDocument<T>::Clear()
{
    mIndex.clear();
    mOrder.clear();
}

template <class T> const IniCursor<T>& IniDocument<T>::EndCursor()
{
    // A single shared END cursor with no document. Equality compares only the kind and the
    // indices, so any END cursor with zero indices equals it.
    static const IniCursor<T> end = [] {
        IniCursor<T> c;
        c.kind = INI_END;
        return c;
    }();
    return end;
}

template <class T> IniCursor<T> IniDocument<T>::CursorOn(int kind, int section, int entry, int mask)
{
    Cursor c;
    c.document = this;
    c.kind = kind;
    // END cursors always carry zero indices, so they compare equal to EndCursor.
    c.sectionIndex = kind == INI_END ? 0 : section;
    c.entryIndex = kind == INI_END ? 0 : entry;
    c.mask = mask;
    c.Resolve();
    return c;
}

template <class T> IniCursor<T> IniDocument<T>::MakeCursor(bool first, int mask)
{
    // When first is false or the document is empty, this yields END. Otherwise it starts on the
    // first header and moves on if headers are masked out.
    Cursor c = CursorOn(first && !mOrder.empty() ? INI_SECTION : INI_END, 0, 0, mask);
    if (c.kind != INI_END && !(c.kind & mask))
        c.Next();
    return c;
}

template <class T> IniCursor<T> IniDocument<T>::FindSection(const String& name)
{
    auto it = mIndex.find(name);
    if (it == mIndex.end())
        return EndCursor();
    // The mask leaves out sections and adds INI_IN_SECTION, so Next from this cursor walks only
    // this section's keys and comments.
    return CursorOn(INI_SECTION, it->second->position, 0, INI_KEY | INI_COMMENT | INI_IN_SECTION);
}

template <class T> IniCursor<T> IniDocument<T>::Find(const String& section, const String& key)
{
    Cursor c = FindSection(section);
    if (c.kind == INI_END)
        return EndCursor();
    // The section's position equals its index in mOrder, and the key's position gives entryIndex.
    auto& sec = *mOrder[c.sectionIndex];
    auto it = sec.index.find(key);
    if (it == sec.index.end())
        return EndCursor();
    c.kind = INI_KEY;
    c.entryIndex = it->second->position;
    c.Resolve();
    return c;
}

template <class T> bool IniDocument<T>::HasKey(const String& section, const String& key)
{
    return Find(section, key) != EndCursor();
}

template <class T> bool IniDocument<T>::GetKeyNames(const String& section, std::vector<String>& list)
{
    Cursor c = FindSection(section);
    if (c == EndCursor())
        return false;
    // Appends to list without clearing it. Comments are skipped by the mask.
    c.mask = INI_KEY | INI_IN_SECTION;
    for (c.Next(); c != EndCursor(); c.Next())
        list.push_back(c.GetName());
    return true;
}

// Positions mirror vector indices. Every insert and erase renumbers from the changed slot onward
// so that cursors built from a position stay right.
template <class T> void IniDocument<T>::RenumberSections(size_t from)
{
    for (size_t i = from; i < mOrder.size(); ++i)
        mOrder[i]->position = static_cast<int>(i);
}

template <class T> void IniDocument<T>::RenumberEntries(Section& section, size_t from)
{
    for (size_t i = from; i < section.order.size(); ++i)
        section.order[i]->position = static_cast<int>(i);
}

template <class T>
std::pair<IniCursor<T>, bool> IniDocument<T>::InsertSection(const String& name, const Cursor& where)
{
    auto it = mIndex.find(name);
    // A name already present, ignoring ASCII case, returns that section with false, and nothing is
    // added.
    if (it != mIndex.end())
        return {CursorOn(INI_SECTION, it->second->position, 0, kDefaultMask), false};

    size_t place = mOrder.size();
    // The unnamed section goes first. A named one goes before the section at where, but never
    // ahead of an unnamed first section; for example, with "", "A" and where at index 0, it lands
    // at index 1. With END or an out-of-range where, it is appended.
    if (name.empty()) {
        place = 0;
    } else if (where.kind != INI_END && where.sectionIndex >= 0 &&
               where.sectionIndex < static_cast<int>(mOrder.size())) {
        place = static_cast<size_t>(where.sectionIndex);
        if (place == 0 && mOrder[0]->name.empty())
            place = 1;
    }
    auto section = std::make_unique<Section>();
    section->name = name;
    Section* raw = section.get();
    mOrder.insert(mOrder.begin() + static_cast<std::ptrdiff_t>(place), std::move(section));
    // The map key is a copy of the name. The value points at the section that mOrder owns.
    mIndex.emplace(raw->name, raw);
    RenumberSections(place);
    return {CursorOn(INI_SECTION, static_cast<int>(place), 0, kDefaultMask), true};
}

template <class T> IniCursor<T> IniDocument<T>::AddSection(const String& name)
{
    return InsertSection(name, EndCursor()).first;
}

template <class T> IniDocSection<T>* IniDocument<T>::InsertUnnamedFirst()
{
    // Whether or not this call adds it, mOrder[0] is then the unnamed section, because an unnamed
    // section goes to slot 0 and named inserts skip past it.
    InsertSection(String(), EndCursor());
    return mOrder[0].get();
}

template <class T>
std::pair<IniCursor<T>, bool> IniDocument<T>::InsertEntry(const Entry& entry, const Cursor& where)
{
    Section* section = nullptr;
    size_t place = 0;
    bool valid = where.kind != INI_END && where.sectionIndex >= 0 &&
                 where.sectionIndex < static_cast<int>(mOrder.size());
    // An END or invalid where appends to the last section, creating an unnamed one in an empty
    // document. A header cursor appends to the section before it, so the entry precedes that
    // header in file order.
    if (!valid) {
        if (mOrder.empty())
            InsertUnnamedFirst();
        section = mOrder.back().get();
        place = section->order.size();
    } else if (where.kind == INI_SECTION) {
        if (where.sectionIndex > 0)
            section = mOrder[where.sectionIndex - 1].get();
        else if (mOrder[0]->name.empty())
            section = mOrder[0].get();
        else
            section = InsertUnnamedFirst();
        place = section->order.size();
    } else {
        section = mOrder[where.sectionIndex].get();
        // An entry cursor inserts before that entry. Its index is clamped into 0 to size, so a
        // past-the-end index appends.
        place = where.entryIndex < 0 ? 0 : static_cast<size_t>(where.entryIndex);
        if (place > section->order.size())
            place = section->order.size();
    }

    // Only keys are checked for duplicates; comments are always inserted. A duplicate key returns
    // the existing key with false.
    if (entry.kind == INI_KEY) {
        auto it = section->index.find(entry.name);
        if (it != section->index.end())
            return {CursorOn(INI_KEY, section->position, it->second->position, kDefaultMask), false};
    }
    auto stored = std::make_unique<Entry>(entry);
    Entry* raw = stored.get();
    section->order.insert(section->order.begin() + static_cast<std::ptrdiff_t>(place), std::move(stored));
    if (raw->kind == INI_KEY)
        section->index.emplace(raw->name, raw);
    RenumberEntries(*section, place);
    return {CursorOn(raw->kind, section->position, static_cast<int>(place), kDefaultMask), true};
}

template <class T>
std::pair<IniCursor<T>, bool> IniDocument<T>::InsertKey(const String& key, const String& value,
                                                        const Cursor& where)
{
    Entry entry;
    entry.kind = INI_KEY;
    entry.name = key;
    entry.value = value;
    return InsertEntry(entry, where);
}

template <class T> IniCursor<T> IniDocument<T>::AddKey(const Cursor& section, const String& key)
{
    // With only sections in the mask, Next reaches the following header, so InsertEntry appends to
    // the end of this section. For the last section, Next gives END, which appends to that same
    // section.
    Cursor where = section;
    where.mask = INI_SECTION;
    where.Next();
    return InsertKey(key, String(), where).first;
}

template <class T> IniCursor<T> IniDocument<T>::Erase(const Cursor& cursor)
{
    // The result is what followed the erased node in file order, filtered through the caller's
    // mask. It is END when nothing follows.
    Cursor result = CursorOn(INI_END, 0, 0, cursor.mask);
    int s = cursor.sectionIndex;
    if (cursor.kind == INI_END || s < 0 || s >= static_cast<int>(mOrder.size()))
        return result;

    if (cursor.kind == INI_SECTION) {
        // The index is erased before the vector, because the name lives in the section that the
        // vector erase destroys along with all its entries.
        mIndex.erase(mOrder[s]->name);
        mOrder.erase(mOrder.begin() + s);
        RenumberSections(static_cast<size_t>(s));
        if (s < static_cast<int>(mOrder.size()))
            result = CursorOn(INI_SECTION, s, 0, cursor.mask);
    } else {
        Section& section = *mOrder[s];
        int e = cursor.entryIndex;
        if (e < 0 || e >= static_cast<int>(section.order.size()))
            return result;
        Entry* victim = section.order[e].get();
        if (victim->kind == INI_KEY) {
            auto it = section.index.find(victim->name);
            // The map entry is removed only when it points at this very entry.
            if (it != section.index.end() && it->second == victim)
                section.index.erase(it);
        }
        section.order.erase(section.order.begin() + e);
        RenumberEntries(section, static_cast<size_t>(e));
        // The erased entry's successor is the next entry in the same section, or else the next
        // section's header.
        if (e < static_cast<int>(section.order.size()))
            result = CursorOn(section.order[e]->kind, s, e, cursor.mask);
        else if (s + 1 < static_cast<int>(mOrder.size()))
            result = CursorOn(INI_SECTION, s + 1, 0, cursor.mask);
    }
    // A successor outside the mask is walked past with Next.
    if (result.kind != INI_END && !(result.kind & result.mask))
        result.Next();
    return result;
}

// These are the only instantiations of templates defined in this file: char and wchar_t documents.
template class IniCursor<char>;
template class IniCursor<wchar_t>;
template class IniDocument<char>;
template class IniDocument<wchar_t>;
template struct IniLessNoCase<char>;
template struct IniLessNoCase<wchar_t>;
template int IniCompareNoCase(const std::string&, const std::string&);
template int IniCompareNoCase(const std::wstring&, const std::wstring&);

} // namespace Pavo
