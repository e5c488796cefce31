#include "platform/win32/PathResolver.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/WinText.h"

namespace Pavo::Platform {
namespace {

uint32_t FoldCodePoint(uint32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2))
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // Latin Extended-A pairs: capital first, at even code points up to U+0137 and from U+014A to
    // U+0177, at odd ones from U+0139 to U+0148 and from U+0179 to U+017E.
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c & 1) == 0 && c != 0x130)
        return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c & 1) == 1)
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    // Cyrillic pairs beyond the basic alphabet (Ukrainian GHE WITH UPTURN is in Windows-1251).
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && (c & 1) == 0)
        return c + 1;
    return c;
}

} // namespace

// Invalid UTF-8 bytes are kept as they are.
std::string FoldName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out += static_cast<char>(FoldCodePoint(c));
            ++i;
            continue;
        }
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > name.size()) {
            out += name[i++];
            continue;
        }
        uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(name[i + k]);
            ok = ok && (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += name[i++];
            continue;
        }
        uint32_t folded = FoldCodePoint(cp);
        if (folded == cp) {
            out.append(name, i, len);
        } else {
            // Folded letters stay in the same UTF-8 length class for the ranges above.
            std::wstring w(1, static_cast<wchar_t>(folded));
            out += WideToUtf8(w);
        }
        i += len;
    }
    return out;
}

namespace {

struct Listing
{
    std::unordered_map<std::string, std::string> byFoldedName; // folded -> name on disk
};

std::mutex g_cacheMutex;
std::unordered_map<std::string, Listing> g_cache;

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

Listing ReadListing(const std::string& dir)
{
    Listing listing;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return listing;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(d);
    // With several names differing only in case, the first in byte order wins, so the answer does
    // not depend on directory order.
    std::sort(names.begin(), names.end());
    for (std::string& n : names)
        listing.byFoldedName.emplace(FoldName(n), std::move(n));
    return listing;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// Finds the name on disk for one component of an existing folder, or "" when there is none.
std::string MatchComponent(const std::string& dir, const std::string& name)
{
    if (Exists(JoinPath(dir, name)))
        return name;
    std::string folded = FoldName(name);
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    auto it = g_cache.find(dir);
    if (it != g_cache.end()) {
        auto hit = it->second.byFoldedName.find(folded);
        if (hit != it->second.byFoldedName.end() && Exists(JoinPath(dir, hit->second)))
            return hit->second;
    }
    // A miss or a stale hit: the folder changed since it was listed.
    if (g_cache.size() > 4096)
        g_cache.clear();
    Listing& listing = g_cache[dir] = ReadListing(dir);
    auto hit = listing.byFoldedName.find(folded);
    return hit == listing.byFoldedName.end() ? std::string() : hit->second;
}

} // namespace

std::string ResolveHostPath(const std::string& utf8Name)
{
    std::string name = utf8Name;
    std::replace(name.begin(), name.end(), '\\', '/');
    bool absolute = false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        name.erase(0, 2);
        absolute = true; // a drive names the root of the one file system
    }
    if (!name.empty() && name[0] == '/')
        absolute = true;

    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t next = name.find('/', pos);
        if (next == std::string::npos)
            next = name.size();
        std::string part = name.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part); // above the current directory: left to the file system
            continue;
        }
        parts.push_back(std::move(part));
    }

    std::string out = absolute ? "/" : "";
    bool existing = true;
    for (const std::string& part : parts) {
        if (part == "..") {
            out = JoinPath(out, part);
            continue;
        }
        std::string actual;
        if (existing) {
            actual = MatchComponent(out, part);
            if (actual.empty())
                existing = false;
        }
        out = JoinPath(out, existing ? actual : part);
    }
    if (out.empty() && !utf8Name.empty())
        out = ".";
    return out;
}

std::string ResolveAnsiPath(const char* ansiName)
{
    return ResolveHostPath(ansiName ? AnsiToUtf8(ansiName) : std::string());
}

std::string ResolveWidePath(const wchar_t* wideName)
{
    return ResolveHostPath(wideName ? WideToUtf8(wideName) : std::string());
}

void ForgetDirectoryListing(const std::string& hostDir)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.erase(hostDir);
}

namespace {

// Glob match of '*' and '?' over UTF-16 units.
bool Glob(const std::wstring& p, const std::wstring& n)
{
    size_t pi = 0, ni = 0, starP = std::wstring::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::wstring::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool WildcardMatch(const std::string& utf8Pattern, const std::string& utf8Name)
{
    std::wstring p = Utf8ToWide(FoldName(utf8Pattern)), n = Utf8ToWide(FoldName(utf8Name));
    if (Glob(p, n))
        return true;
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, L".*") == 0 && Glob(p.substr(0, p.size() - 2), n))
        return true;
    return !p.empty() && p.back() == L'.' && n.find(L'.') == std::wstring::npos &&
           Glob(p.substr(0, p.size() - 1), n);
}

} // namespace Pavo::Platform
