/*
 * Injects DirectDraw failures on request and reads the display test settings from the environment.
 * InjectedFailure, asked by each call that may fail, parses PAVO_DDRAW_FAIL into one process-wide
 * list on first use and again after PavoReloadDDrawControls marks the list stale. It then returns
 * the first unspent entry for that call. A bitmask of the calls that have entries lets all other
 * calls return S_OK without taking the mutex. PrimaryMaskControl and VideoMemoryBudget reread
 * their variables on every call and warn at most once each.
 */
#include "platform/ddraw/DDrawControls.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/ddraw/DXResultList.h"
#include "platform/ddraw/DXResults.h"

namespace Pavo::DDraw {

namespace {

// One parsed list item. A counted entry stops at zero, after which InjectedFailure skips it.
struct FailEntry
{
    FailCall call;
    HRESULT result;
    long remaining; // -1: every call
};

struct Controls
{
    std::mutex mutex;
    // Set until the failure list is read, and again by PavoReloadDDrawControls.
    std::atomic<bool> failStale{true};
    // One bit per FailCall that has an entry: the calls without one answer S_OK without the lock.
    std::atomic<uint32_t> failingCalls{0};
    std::vector<FailEntry> failures;
};

// The shift needs every FailCall below 32; the nine values use bits 0 to 8.
uint32_t CallBit(FailCall call)
{
    return 1u << static_cast<unsigned>(call);
}

Controls& TheControls()
{
    static Controls controls;
    return controls;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Case-insensitive, so "Lock" and "LOCK" both give FailCall::Lock. An unknown name returns false
// and leaves *call as it was.
bool ParseCall(const std::string& name, FailCall* call)
{
    static const struct
    {
        const char* name;
        FailCall call;
    } names[] = {
        {"directdrawcreate", FailCall::Create},          {"setcooperativelevel", FailCall::CooperativeLevel},
        {"setdisplaymode", FailCall::DisplayMode},       {"createsurface", FailCall::CreateSurface},
        {"lock", FailCall::Lock},                        {"blt", FailCall::Blt},
        {"flip", FailCall::Flip},                        {"createdevice", FailCall::CreateDevice},
        {"drawprimitive", FailCall::DrawPrimitive},
    };
    std::string key = Lower(name);
    for (const auto& n : names) {
        if (key == n.name) {
            *call = n.call;
            return true;
        }
    }
    return false;
}

void Refuse(const char* variable, const std::string& entry)
{
    std::fprintf(stderr, "%s: ignoring malformed entry \"%s\"\n", variable, entry.c_str());
}

// Parses the failure list; called with the mutex held.
void ParseFailures(Controls& c, const std::string& text)
{
    c.failures.clear();
    uint32_t calls = 0;
    size_t pos = 0;
    // The <= test lets the last entry, which has no trailing comma, be read: for "a,b" the second
    // pass finds no comma, takes "b" and moves pos past the end. Empty pieces, as from ",," or an
    // unset variable, are skipped without a warning.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        std::string entry = Trim(text.substr(pos, comma - pos));
        pos = comma + 1;
        if (entry.empty())
            continue;
        size_t colon = entry.find(':');
        FailEntry parsed{};
        parsed.remaining = -1;
        bool ok = colon != std::string::npos && ParseCall(Trim(entry.substr(0, colon)), &parsed.call);
        if (ok) {
            std::string error = Trim(entry.substr(colon + 1));
            size_t star = error.find('*');
            if (star != std::string::npos) {
                std::string count = Trim(error.substr(star + 1));
                char* end = nullptr;
                long n = std::strtol(count.c_str(), &end, 10);
                // The count must be all digits and above zero: "*2" gives remaining 2, while "*0",
                // "*" or "*2x" refuse the whole entry.
                ok = !count.empty() && *end == 0 && n > 0;
                parsed.remaining = n;
                error = Trim(error.substr(0, star));
            }
            parsed.result = DirectDrawErrorByName(error);
            // An unknown error name maps to S_OK, which would inject nothing, so the entry is
            // refused.
            ok = ok && parsed.result != S_OK;
        }
        if (ok) {
            c.failures.push_back(parsed);
            calls |= CallBit(parsed.call);
        } else {
            Refuse("PAVO_DDRAW_FAIL", entry);
        }
    }
    // A relaxed store is enough here: InjectedFailure's later release store of failStale publishes
    // the mask to the fast path's acquire load.
    c.failingCalls.store(calls, std::memory_order_relaxed);
}

} // namespace

// Upper-cases the name and returns the value of the first listed name it equals, so letter case
// never matters.
HRESULT DirectDrawErrorByName(const std::string& name)
{
    std::string upper = name;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
#define PAVO_DX_NAME_LOOKUP(n, value)                                                                        \
    if (upper == #n)                                                                                         \
        return static_cast<HRESULT>(value);
    PAVO_DDRAW_RESULTS(PAVO_DX_NAME_LOOKUP)
    PAVO_DX_COM_RESULTS(PAVO_DX_NAME_LOOKUP)
    PAVO_DX_COM_OUTOFMEMORY(PAVO_DX_NAME_LOOKUP)
    PAVO_DX_RESULT_ALIASES(PAVO_DX_NAME_LOOKUP)
#undef PAVO_DX_NAME_LOOKUP
    return S_OK;
}

HRESULT InjectedFailure(FailCall call)
{
    Controls& c = TheControls();
    // Surface locks come several times a frame: once the list is read, a call without an entry costs
    // two loads.
    if (!c.failStale.load(std::memory_order_acquire) &&
        (c.failingCalls.load(std::memory_order_relaxed) & CallBit(call)) == 0)
        return S_OK;
    std::lock_guard<std::mutex> lock(c.mutex);
    // Tested again under the mutex, because another thread may have read the list between the fast
    // check and taking the lock.
    if (c.failStale.load(std::memory_order_relaxed)) {
        const char* env = std::getenv("PAVO_DDRAW_FAIL");
        ParseFailures(c, env ? env : "");
        c.failStale.store(false, std::memory_order_release);
    }
    // The first unspent entry for the call wins, so "Lock:A*1,Lock:B" fails the next Lock with A
    // and every later one with B.
    for (FailEntry& e : c.failures) {
        if (e.call != call || e.remaining == 0)
            continue;
        if (e.remaining > 0)
            --e.remaining;
        return e.result;
    }
    return S_OK;
}

} // namespace Pavo::DDraw

// Only marks the list stale. The next InjectedFailure rereads the variable and rebuilds the list,
// which restores every count.
void PavoReloadDDrawControls()
{
    Pavo::DDraw::Controls& c = Pavo::DDraw::TheControls();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.failStale.store(true, std::memory_order_release);
}

namespace Pavo::DDraw {

// A value other than 555 or bgr (any case, blanks trimmed) falls back to Normal and is reported
// once per process.
PrimaryMasks PrimaryMaskControl()
{
    const char* env = std::getenv("PAVO_DDRAW_PRIMARY");
    if (!env || !*env)
        return PrimaryMasks::Normal;
    std::string v = Lower(Trim(env));
    if (v == "555")
        return PrimaryMasks::Rgb555;
    if (v == "bgr")
        return PrimaryMasks::Bgr;
    static std::once_flag warned;
    std::call_once(warned, [&] { Refuse("PAVO_DDRAW_PRIMARY", env); });
    return PrimaryMasks::Normal;
}

uint64_t VideoMemoryBudget()
{
    constexpr uint64_t defaultBudget = 256ull << 20;
    const char* env = std::getenv("PAVO_DDRAW_VIDMEM");
    if (!env || !*env)
        return defaultBudget;
    char* end = nullptr;
    long long mb = std::strtoll(env, &end, 10);
    // The answer is a DWORD of bytes: at most 4095 MB.
    if (*end != 0 || mb < 0 || mb > 4095) {
        static std::once_flag warned;
        std::call_once(warned, [&] { Refuse("PAVO_DDRAW_VIDMEM", env); });
        return defaultBudget;
    }
    // Megabytes to bytes: 4095 << 20 = 4293918720, just under 2^32.
    return static_cast<uint64_t>(mb) << 20;
}

} // namespace Pavo::DDraw
