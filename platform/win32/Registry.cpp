#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win32/AtomicFile.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/Handles.h"
#include "platform/win32/HomeFolder.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/PlatformLog.h"
#include "platform/win32/RegistryFile.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinText.h"

using namespace Pavo::Platform;

namespace {

constexpr const char* kValuesFile = "@values";
constexpr const char* kLockFile = "@lock";

struct KeyObject : KernelObject
{
    std::string hive;                    // "HKEY_CURRENT_USER"
    std::vector<std::string> components; // UTF-8, as named
    REGSAM access = 0;
};

std::mutex g_registryMutex;

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string RegistryRoot()
{
    const char* dir = std::getenv("PAVO_REGISTRY_DIR");
    if (dir && *dir)
        return dir;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && config[0] == '/' ? config : HomeDir() + "/.config";
    return base + "/lanternmoor/registry";
}

// A key name as one folder name: '/', '%', control characters and a leading '.' or '@' are
// escaped, so no key name can leave its parent folder or be taken for the values file.
std::string EscapeComponent(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '%' || c < 0x20 || c == 0x7F || (i == 0 && (c == '.' || c == '@'))) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* HiveName(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (key == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (key == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

// The key a handle names: a predefined hive or an opened key.
bool KeyFromHandle(HKEY key, KeyObject& out)
{
    if (const char* hive = HiveName(key)) {
        out.hive = hive;
        out.components.clear();
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    auto object = FindHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return false;
    out = *object;
    return true;
}

std::vector<std::string> SplitSubKey(const std::string& subKey)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= subKey.size()) {
        size_t next = subKey.find('\\', pos);
        if (next == std::string::npos)
            next = subKey.size();
        if (next > pos)
            parts.push_back(subKey.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

// The host folder of a key, each existing component matched case-insensitively.
std::string KeyFolder(const KeyObject& key)
{
    std::string path = RegistryRoot() + "/" + key.hive;
    for (const std::string& c : key.components)
        path += "/" + EscapeComponent(c);
    return ResolveHostPath(path);
}

std::string DisplayName(const KeyObject& key)
{
    std::string name = key.hive;
    for (const std::string& c : key.components)
        name += "\\" + c;
    return name;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ERROR_FILE_NOT_FOUND tells callers that nothing is stored (a fresh machine, a value never
// saved), and they rightly stay silent on it. A store that is there but cannot be reached (a link
// into a synced or removable drive that is away, a loop of links, a file in a folder's place, a
// folder that may not be searched) must answer something else, or a removal or read that never
// happened passes for one that found nothing.
LSTATUS UnreachableReason(int error)
{
    return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
}

// Why the host folder at `folder` is not there: ERROR_FILE_NOT_FOUND when it was never made, or
// the reason it cannot be reached.
LSTATUS MissingFolderReason(const std::string& folder)
{
    size_t end = folder.empty() || folder[0] != '/' ? 0 : 1;
    while (end < folder.size()) {
        size_t next = folder.find('/', end);
        if (next == std::string::npos)
            next = folder.size();
        if (next > end) {
            const std::string step = folder.substr(0, next);
            struct stat st;
            if (::stat(step.c_str(), &st) != 0) {
                const int error = errno;
                // Every folder above is reachable: no entry here at all is a key never made.
                if (error == ENOENT && ::lstat(step.c_str(), &st) != 0 && errno == ENOENT)
                    return ERROR_FILE_NOT_FOUND;
                return UnreachableReason(error); // a link whose target is away, a loop
            }
            if (!S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
        }
        end = next + 1;
    }
    return ERROR_FILE_NOT_FOUND; // made meanwhile: it held nothing when it was looked for
}

// The code of a host failure to write, as Windows would name it (access denied, write protected, a
// full disk), so the caller can tell why. A write only misses a file when a folder on its way is
// missing (a link's target folder away): that is a missing path, never "no such value".
LSTATUS WriteFailure(int error)
{
    if (error == ENOENT)
        return ERROR_PATH_NOT_FOUND;
    const DWORD code = PavoErrorFromErrno(error);
    return code == ERROR_INVALID_PARAMETER || code == ERROR_SUCCESS ? ERROR_CANTWRITE : code;
}

// A values file that open() does not find: ERROR_SUCCESS when there is none yet (no entry, or a
// link whose target folder is there and will get the file at the next save), else why it cannot be
// read: a link whose target's folder is away, a loop of links.
LSTATUS MissingValuesReason(const std::string& path)
{
    bool present = false;
    if (const int error = ReachLinkEnd(path, &present); error != 0)
        return UnreachableReason(error);
    return present ? ERROR_CANTREAD : ERROR_SUCCESS; // there after all: it came back meanwhile
}

LSTATUS LoadValues(const std::string& folder, std::vector<RegistryValue>& values)
{
    values.clear();
    std::string path = folder + "/" + kValuesFile;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return MissingValuesReason(path);
        return error == EACCES || error == EPERM || error == ELOOP ? UnreachableReason(error)
                                                                   : ERROR_CANTREAD;
    }
    std::string bytes;
    char buf[8192];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        bytes.append(buf, static_cast<size_t>(n));
        if (bytes.size() > 64 * 1024 * 1024)
            break;
    }
    ::close(fd);
    if (n < 0)
        return ERROR_CANTREAD;
    return ParseRegistryValues(bytes, values) ? ERROR_SUCCESS : ERROR_BADDB;
}

// Another process may change the same key at the same time (a second copy of the game saving
// while this one loads, a screen-saver copy beside the game). Each change is a read of the whole
// values file, an edit and a rename over it, so two of them interleaved would lose one: every
// change takes an advisory lock on the key's lock file for the whole step. Readers need no lock,
// the rename shows them either file whole. The lock cannot live on the values file itself, which
// the rename replaces.
class KeyChangeLock
{
public:
    explicit KeyChangeLock(const std::string& folder)
    {
        const std::string path = folder + "/" + kLockFile;
        mFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (mFd < 0) {
            mError = errno;
            return;
        }
        while (::flock(mFd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                mError = errno;
                ::close(mFd);
                mFd = -1;
                return;
            }
        }
    }
    ~KeyChangeLock()
    {
        if (mFd >= 0)
            ::close(mFd); // releases the lock
    }
    KeyChangeLock(const KeyChangeLock&) = delete;
    KeyChangeLock& operator=(const KeyChangeLock&) = delete;

    bool Held() const { return mFd >= 0; }
    // Why it is not held.
    LSTATUS Failure() const { return WriteFailure(mError); }

private:
    int mFd = -1;
    int mError = 0;
};

LSTATUS StoreValues(const std::string& folder, const std::vector<RegistryValue>& values)
{
    int error = 0;
    if (!WriteFileAtomic(folder + "/" + kValuesFile, SerializeRegistryValues(values), 0600, &error))
        return WriteFailure(error);
    // The change is in place; only a power cut right now could undo it: a log line, no failure.
    if (error != 0)
        PavoLogLine("Registry saved, but its folder could not be flushed to the disk: \"" + folder +
                    "\": " + std::strerror(error));
    return ERROR_SUCCESS;
}

// The processor description Windows keeps under HKLM.  Values stored there win; the rest are
// answered from /proc/cpuinfo (first processor).
bool IsProcessorKey(const KeyObject& key)
{
    static const char* const path[] = {"hardware", "description", "system", "centralprocessor", "0"};
    if (key.hive != "HKEY_LOCAL_MACHINE" || key.components.size() != 5)
        return false;
    for (size_t i = 0; i < 5; ++i) {
        if (FoldName(key.components[i]) != path[i])
            return false;
    }
    return true;
}

std::vector<RegistryValue> ProcessorValues()
{
    std::vector<RegistryValue> values;
    std::FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f)
        return values;
    std::string vendor, name, family, model, stepping;
    double mhz = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        std::string l = line;
        if (l == "\n")
            break; // the first processor's block ends here
        size_t colon = l.find(':');
        if (colon == std::string::npos)
            continue;
        std::string k = l.substr(0, colon), v = l.substr(colon + 1);
        while (!k.empty() && (k.back() == ' ' || k.back() == '\t'))
            k.pop_back();
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.erase(0, 1);
        while (!v.empty() && (v.back() == '\n' || v.back() == ' '))
            v.pop_back();
        if (k == "vendor_id")
            vendor = v;
        else if (k == "model name")
            name = v;
        else if (k == "cpu family")
            family = v;
        else if (k == "model")
            model = v;
        else if (k == "stepping")
            stepping = v;
        else if (k == "cpu MHz")
            mhz = std::atof(v.c_str());
    }
    std::fclose(f);
    auto text = [&](const char* valueName, const std::string& value) {
        if (!value.empty())
            values.push_back(RegistryValue{valueName, REG_SZ, value + std::string(1, '\0')});
    };
    if (!family.empty())
        text("Identifier", "x86 Family " + family + " Model " + model + " Stepping " + stepping);
    text("VendorIdentifier", vendor);
    text("ProcessorNameString", name);
    if (mhz > 0) {
        uint32_t d = static_cast<uint32_t>(mhz + 0.5);
        values.push_back(RegistryValue{"~MHz", REG_DWORD, std::string(reinterpret_cast<const char*>(&d), 4)});
    }
    return values;
}

// The predefined hives always exist, even before anything was stored under them.
bool IsHive(const KeyObject& key)
{
    return key.components.empty();
}

// Creates the folder of a key and of every missing key along its path: ERROR_SUCCESS, or why the
// key's folder is not there.
LSTATUS MakeKeyFolders(const KeyObject& key)
{
    int failure = 0;
    auto make = [&failure](const std::string& path) {
        if (::mkdir(path.c_str(), 0700) == 0)
            return true;
        if (errno != EEXIST)
            failure = errno;
        return false;
    };
    std::string root = RegistryRoot();
    for (size_t i = 0; i < root.size(); ++i) {
        if (root[i] == '/' && i > 0)
            make(root.substr(0, i));
    }
    make(root);
    std::string step = root + "/" + key.hive;
    for (size_t i = 0; i <= key.components.size(); ++i) {
        if (i > 0)
            step += "/" + EscapeComponent(key.components[i - 1]);
        std::string host = ResolveHostPath(step);
        if (make(host))
            ForgetDirectoryListing(ParentOf(host));
    }
    if (IsDirectory(KeyFolder(key)))
        return ERROR_SUCCESS;
    // A file in a folder's place answers EEXIST to its mkdir and ENOTDIR to the next one.
    return WriteFailure(failure != 0 ? failure : ENOTDIR);
}

RegistryValue* FindValue(std::vector<RegistryValue>& values, const std::string& name)
{
    std::string folded = FoldName(name);
    for (RegistryValue& v : values) {
        if (FoldName(v.name) == folded)
            return &v;
    }
    return nullptr;
}

LSTATUS OpenKey(HKEY parent, const std::string& subKey, REGSAM access, bool create, PHKEY result,
                LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    KeyObject key;
    if (!KeyFromHandle(parent, key))
        return ERROR_INVALID_HANDLE;
    if (!subKey.empty() && subKey[0] == '\\')
        return ERROR_BAD_PATHNAME;
    for (std::string& c : SplitSubKey(subKey)) {
        if (c.size() > 255)
            return ERROR_INVALID_PARAMETER;
        key.components.push_back(std::move(c));
    }
    key.access = access;

    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::string folder = KeyFolder(key);
    bool existed = IsDirectory(folder) || IsProcessorKey(key) || IsHive(key);
    if (!existed) {
        if (!create)
            return MissingFolderReason(folder);
        if (LSTATUS made = MakeKeyFolders(key); made != ERROR_SUCCESS)
            return made;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = reinterpret_cast<HKEY>(AddHandle(std::make_shared<KeyObject>(key)));
    return ERROR_SUCCESS;
}

// Converts stored data to what the caller asked for: strings as ANSI or as wchar_t units.
std::string ExternalData(const RegistryValue& v, bool wide)
{
    if (!IsStringType(v.type))
        return v.data;
    if (!wide)
        return Utf8ToAnsi(v.data);
    std::wstring w = Utf8ToWide(v.data);
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

std::string InternalData(DWORD type, const BYTE* data, DWORD size, bool wide)
{
    std::string raw(reinterpret_cast<const char*>(data), size);
    if (!IsStringType(type))
        return raw;
    if (!wide)
        return AnsiToUtf8(raw);
    std::wstring w(size / sizeof(wchar_t), L'\0');
    std::memcpy(w.data(), data, w.size() * sizeof(wchar_t));
    return WideToUtf8(w);
}

LSTATUS QueryValue(HKEY handle, const std::string& name, LPDWORD type, LPBYTE data, LPDWORD dataSize,
                   bool wide)
{
    KeyObject key;
    if (!KeyFromHandle(handle, key))
        return ERROR_INVALID_HANDLE;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::vector<RegistryValue> values;
    std::string folder = KeyFolder(key);
    if (IsDirectory(folder)) {
        LSTATUS rc = LoadValues(folder, values);
        if (rc != ERROR_SUCCESS)
            return rc;
    } else if (!IsProcessorKey(key)) {
        // The processor's values still come from the machine when the stored ones are away.
        const LSTATUS why = MissingFolderReason(folder);
        if (why != ERROR_FILE_NOT_FOUND)
            return why;
        if (!IsHive(key))
            return ERROR_KEY_DELETED;
    }
    if (IsProcessorKey(key)) {
        std::vector<RegistryValue> system = ProcessorValues();
        values.insert(values.end(), system.begin(), system.end()); // stored values are found first
    }
    RegistryValue* v = FindValue(values, name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    std::string out = ExternalData(*v, wide);
    if (type)
        *type = v->type;
    if (!dataSize)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(out.size());
    if (data && *dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, out.data(), out.size());
    *dataSize = needed;
    return ERROR_SUCCESS;
}

std::string TraceData(const RegistryValue& v)
{
    if (v.type == REG_DWORD && v.data.size() == 4) {
        uint32_t d;
        std::memcpy(&d, v.data.data(), 4);
        return "REG_DWORD " + std::to_string(d);
    }
    if (IsStringType(v.type)) {
        std::string s = v.data;
        while (!s.empty() && s.back() == '\0')
            s.pop_back();
        return "REG_SZ \"" + s + "\"";
    }
    return "type " + std::to_string(v.type) + ", " + std::to_string(v.data.size()) + " bytes";
}

LSTATUS SetValue(HKEY handle, const std::string& name, DWORD type, const BYTE* data, DWORD size, bool wide)
{
    KeyObject key;
    if (!KeyFromHandle(handle, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if ((!data && size) || size > kRegistryMaxDataBytes || name.size() > kRegistryMaxNameBytes ||
        (type == REG_DWORD && size != 4))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::string folder = KeyFolder(key);
    if (!IsDirectory(folder)) {
        if (IsHive(key) || IsProcessorKey(key)) {
            if (LSTATUS made = MakeKeyFolders(key); made != ERROR_SUCCESS)
                return made;
        } else {
            const LSTATUS why = MissingFolderReason(folder);
            return why == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : why;
        }
    }
    KeyChangeLock changing(folder);
    if (!changing.Held())
        return changing.Failure();
    std::vector<RegistryValue> values;
    LSTATUS rc = LoadValues(folder, values);
    if (rc == ERROR_BADDB)
        values.clear(); // a damaged file is replaced rather than left blocking every write
    else if (rc != ERROR_SUCCESS)
        return rc;
    RegistryValue* v = FindValue(values, name);
    if (!v) {
        values.push_back(RegistryValue{name, type, {}});
        v = &values.back();
    }
    v->type = type;
    v->data = data ? InternalData(type, data, size, wide) : std::string();
    rc = StoreValues(folder, values);
    if (rc == ERROR_SUCCESS)
        PavoTrace("registry write " + DisplayName(key) + " \"" + v->name + "\" = " + TraceData(*v));
    return rc;
}

LSTATUS DeleteValue(HKEY handle, const std::string& name)
{
    KeyObject key;
    if (!KeyFromHandle(handle, key))
        return ERROR_INVALID_HANDLE;
    if (!(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    std::string folder = KeyFolder(key);
    if (!IsDirectory(folder))
        return MissingFolderReason(folder); // ERROR_FILE_NOT_FOUND: no values stored under it
    KeyChangeLock changing(folder);
    if (!changing.Held())
        return changing.Failure();
    std::vector<RegistryValue> values;
    LSTATUS rc = LoadValues(folder, values);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegistryValue* v = FindValue(values, name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    std::string shown = v->name;
    values.erase(values.begin() + (v - values.data()));
    rc = StoreValues(folder, values);
    if (rc == ERROR_SUCCESS)
        PavoTrace("registry delete " + DisplayName(key) + " \"" + shown + "\"");
    return rc;
}

std::string FromAnsi(LPCSTR s)
{
    return s ? AnsiToUtf8(s) : std::string();
}

std::string FromWide(LPCWSTR s)
{
    return s ? WideToUtf8(s) : std::string();
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenKey(key, FromAnsi(subKey), access, false, result, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    return OpenKey(key, FromWide(subKey), access, false, result, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return OpenKey(key, FromAnsi(subKey), access, true, result, disposition);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return OpenKey(key, FromWide(subKey), access, true, result, disposition);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, FromAnsi(valueName), type, data, dataSize, false);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, FromWide(valueName), type, data, dataSize, true);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    return SetValue(key, FromAnsi(valueName), type, data, dataSize, false);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    return SetValue(key, FromWide(valueName), type, data, dataSize, true);
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    return DeleteValue(key, FromAnsi(valueName));
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    return DeleteValue(key, FromWide(valueName));
}

LSTATUS RegCloseKey(HKEY key)
{
    if (HiveName(key))
        return ERROR_SUCCESS;
    if (!FindHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key)) ||
        !RemoveHandle(reinterpret_cast<HANDLE>(key)))
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}
