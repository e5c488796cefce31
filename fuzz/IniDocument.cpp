// fuzz-libs: pavo_resources
// The order-keeping ini reader, narrow and UTF-16, over arbitrary bytes; then the parsed
// document must read back the same after a save, every value must survive under plain names
// (profile checksums rely on both), nothing in a document may swallow a key added after it, and
// any section name, key name and value a program sets must read back as set (a wide one holding
// a unit past two bytes is left out instead).
#include "framework/resources/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

template <class T> void Reparse(const std::string& bytes, IniDocument<T>& doc)
{
    std::istringstream in(bytes);
    IniStdIStream stream(&in);
    IniDocument<T>::ReadAll(doc, stream);
}

// Every key in document order with its section and value.
template <class T> std::vector<std::basic_string<T>> Keys(const IniDocument<T>& doc)
{
    std::vector<std::basic_string<T>> out;
    for (int s = 0; s < doc.SectionCount(); ++s)
        for (const auto& entry : doc.GetSection(s).order)
            if (entry->kind == INI_KEY) {
                out.push_back(doc.GetSection(s).name);
                out.push_back(entry->name);
                out.push_back(entry->value);
            }
    return out;
}

// The input cut at every 0x01 byte; wide pieces take two bytes a unit, and FF FF stands for a
// unit a file cannot hold.
template <class T> std::vector<std::basic_string<T>> Pieces(const std::string& bytes)
{
    std::vector<std::basic_string<T>> out(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x01') {
            out.emplace_back();
        } else if constexpr (sizeof(T) == 1) {
            out.back().push_back(bytes[i]);
        } else if (i + 1 < bytes.size() && bytes[i + 1] != '\x01') {
            auto unit = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
            out.back().push_back(static_cast<T>(unit == 0xFFFF ? 0x110000 : unit));
            ++i;
        }
    }
    return out;
}

template <class T> bool Fits(const std::basic_string<T>& text)
{
    if constexpr (sizeof(T) > 2)
        for (T c : text)
            if (static_cast<uint32_t>(c) > 0xFFFF)
                return false;
    return true;
}

template <class T> void CheckSetNames(const std::string& bytes)
{
    auto pieces = Pieces<T>(bytes);
    IniDocument<T> built;
    for (size_t i = 0; i + 1 < pieces.size(); i += 3) {
        auto value = i + 2 < pieces.size() ? pieces[i + 2] : std::basic_string<T>();
        *built.AddKey(built.AddSection(pieces[i]), pieces[i + 1]).value = value;
    }
    std::vector<std::basic_string<T>> kept;
    auto all = Keys(built);
    for (size_t i = 0; i < all.size(); i += 3)
        if (Fits(all[i]) && Fits(all[i + 1]) && Fits(all[i + 2]))
            kept.insert(kept.end(), all.begin() + i, all.begin() + i + 3);
    IniDocument<T> back;
    Reparse(built.SerializeBytes(), back);
    if (Keys(back) != kept)
        std::abort();
}

template <class T> void Check(const std::string& bytes)
{
    CheckSetNames<T>(bytes);

    IniDocument<T> parsed;
    Reparse(bytes, parsed);

    // Whatever a file held reads back the same after a save: sections, key names and values in
    // their order (a profile that loaded must load again, its checksum covers them).
    {
        IniDocument<T> back;
        Reparse(parsed.SerializeBytes(), back);
        if (Keys(parsed) != Keys(back))
            std::abort();
    }

    // A key added after whatever the file held is found again after a save and a reload: no
    // name, comment or value written before it may swallow it.
    {
        const std::basic_string<T> section{T(1), T('p'), T('r'), T('o'), T('b'), T('e')};
        const std::basic_string<T> key{T('k')};
        *parsed.AddKey(parsed.AddSection(section), key).value = key;
        IniDocument<T> back;
        Reparse(parsed.SerializeBytes(), back);
        if (back.Find(section, key).GetValue() != key)
            std::abort();
    }

    // The same values under plain key names, so only value escaping is under test.
    IniDocument<T> plain;
    int n = 0;
    for (auto c = parsed.MakeCursor(true, INI_KEY); c != IniDocument<T>::EndCursor(); c.Next()) {
        std::basic_string<T> key(1, T('k'));
        for (char ch : std::to_string(n++))
            key.push_back(static_cast<T>(ch));
        // Every other value in a section of its own, to cover the section layout too.
        auto section = plain.AddSection(n % 2 ? key : std::basic_string<T>(1, 'S'));
        *plain.AddKey(section, key).value = c.GetValue();
    }
    IniDocument<T> back;
    Reparse(plain.SerializeBytes(), back);
    auto a = plain.MakeCursor(true, INI_KEY);
    auto b = back.MakeCursor(true, INI_KEY);
    for (; a != IniDocument<T>::EndCursor(); a.Next(), b.Next())
        if (b == IniDocument<T>::EndCursor() || a.GetValue() != b.GetValue())
            std::abort();
    if (b != IniDocument<T>::EndCursor())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check<char>(bytes);
    Check<wchar_t>(bytes);
    return 0;
}
