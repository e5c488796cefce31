/*
 * Keeps a process-wide table of built-in modules, each with named exports registered through
 * PavoRegisterModule. Modules are keyed by a normalized base name, and an HMODULE is the address
 * of its record, so lookups by handle scan the table. LoadLibrary must succeed before
 * GetProcAddress and GetModuleHandle find a module, since they require a load count above zero.
 * The PAVO_ABSENT_MODULES and PAVO_HIDDEN_EXPORTS settings are read on each call to make
 * registered modules or exports look missing.
 */
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinText.h"

namespace {

struct ModuleRecord
{
    std::string name; // as registered
    std::map<std::string, FARPROC> exports;
    // Raised by LoadLibrary and lowered by FreeLibrary.
    int loadCount = 0;
};

struct ModuleTable
{
    std::mutex mutex;
    // unique_ptr keeps each record's address, which is the handle, fixed as the map grows.
    std::map<std::string, std::unique_ptr<ModuleRecord>> byKey; // records live as long as the process
    // Not in byKey, so handle lookups never find it and it has no exports.
    ModuleRecord program;                                       // GetModuleHandleA(NULL)
};

ModuleTable& Table()
{
    static ModuleTable table;
    return table;
}

// Drops any folder, lowercases and adds ".dll" when there is no dot, e.g. "C:\\Sys\\KERNEL32"
// gives "kernel32.dll"; "Foo." gets no ".dll" and loses the dot, giving "foo".
std::string ModuleKey(const std::string& name)
{
    std::string base = name;
    size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    std::string key;
    for (char c : base)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!key.empty() && key.find('.') == std::string::npos)
        key += ".dll";
    if (!key.empty() && key.back() == '.')
        key.pop_back(); // a trailing dot means "no extension"
    return key;
}

// The items of a comma-separated setting, spaces trimmed.
std::vector<std::string> SettingItems(const char* name)
{
    std::vector<std::string> items;
    const char* list = std::getenv(name);
    if (!list)
        return items;
    std::string all = list;
    size_t pos = 0;
    // Using <= lets a final item without a comma be read; e.g. " a , ,b" gives "a" and "b".
    while (pos <= all.size()) {
        size_t comma = all.find(',', pos);
        if (comma == std::string::npos)
            comma = all.size();
        std::string item = all.substr(pos, comma - pos);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
            item.erase(0, 1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
            item.pop_back();
        if (!item.empty())
            items.push_back(item);
        pos = comma + 1;
    }
    return items;
}

// PAVO_HIDDEN_EXPORTS names module:export pairs (module names as LoadLibrary takes them).
bool IsAbsent(const std::string& key)
{
    for (const std::string& item : SettingItems("PAVO_ABSENT_MODULES")) {
        if (ModuleKey(item) == key)
            return true;
    }
    return false;
}

bool IsHiddenExport(const std::string& moduleKey, const std::string& exportName)
{
    for (const std::string& item : SettingItems("PAVO_HIDDEN_EXPORTS")) {
        // The last colon splits, so a module name with a drive, such as "C:\\x\\foo.dll:Bar",
        // keeps its own colon.
        size_t colon = item.rfind(':');
        if (colon != std::string::npos && item.substr(colon + 1) == exportName &&
            ModuleKey(item.substr(0, colon)) == moduleKey)
            return true;
    }
    return false;
}

// Unknown handles, including the program handle, give null.
ModuleRecord* RecordOf(ModuleTable& table, HMODULE module)
{
    for (auto& entry : table.byKey) {
        if (reinterpret_cast<HMODULE>(entry.second.get()) == module)
            return entry.second.get();
    }
    return nullptr;
}

} // namespace

void PavoRegisterModule(const char* moduleName, std::initializer_list<PavoExport> exports)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::string key = ModuleKey(moduleName ? moduleName : "");
    // Registering a name again merges its exports, a later address replacing an earlier one; the
    // record keeps its first name.
    auto& record = table.byKey[key];
    if (!record) {
        record = std::make_unique<ModuleRecord>();
        record->name = moduleName;
    }
    for (const PavoExport& e : exports)
        record->exports[e.name] = e.address;
}

HMODULE LoadLibraryA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Built-in system modules are registered before the first lookup.
    PavoRegisterSystemModules();
    std::string key = ModuleKey(name);
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.byKey.find(key);
    // An absent module fails even though it is registered.
    if (it == table.byKey.end() || IsAbsent(key)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second->loadCount;
    return reinterpret_cast<HMODULE>(it->second.get());
}

HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryA(Pavo::Platform::WideToUtf8(name).c_str());
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The program handle is valid but exports nothing.
    if (module == reinterpret_cast<HMODULE>(&table.program)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ModuleRecord* record = RecordOf(table, module);
    if (!record || record->loadCount == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Names only: a value below 64K is an ordinal, which no built-in module exports.
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto it = record->exports.find(procName);
    // Hidden exports are matched against the key of the registered name, so any spelling in the
    // setting that normalizes the same hides it.
    if (it == record->exports.end() || IsHiddenExport(ModuleKey(record->name), procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

BOOL FreeLibrary(HMODULE module)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    ModuleRecord* record = RecordOf(table, module);
    // A module at count 0 cannot be freed; its record stays in the table.
    if (!record || record->loadCount == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --record->loadCount;
    return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    ModuleTable& table = Table();
    // The program handle is returned at once and needs no lock.
    if (!name)
        return reinterpret_cast<HMODULE>(&table.program);
    std::string key = ModuleKey(name);
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.byKey.find(key);
    // GetModuleHandle finds only loaded modules and leaves the load count unchanged.
    if (it == table.byKey.end() || it->second->loadCount == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(it->second.get());
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (!name)
        return GetModuleHandleA(nullptr);
    return GetModuleHandleA(Pavo::Platform::WideToUtf8(name).c_str());
}

std::string PavoModuleName(HMODULE module)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    ModuleRecord* record = RecordOf(table, module);
    // Unknown handles, and the program handle, give an empty name.
    return record ? record->name : std::string();
}
