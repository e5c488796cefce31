/*
 * Keeps the process-wide HTML log. Instance makes one ProcessLogWin32 lazily. Open writes the
 * header and a system information block, then takes in the platform's own lines as errors. Write,
 * Info and Error format a message under the recursive lock and pass it to the HtmlLog writer,
 * prefixed by time and the source context. SetContext should come before an entry to give it its
 * file, line, function and build time; after ClearContext those are empty. The file also holds the
 * singleton registry that deletes still-registered singletons at exit.
 */
#include "framework/log/ProcessLog.h"
#include "framework/log/CSysInfo.h"
#include "framework/log/LogPlatform.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The process-wide list of singletons. It is made on first use so it exists before the first
// singleton registers, and never destroyed, so a singleton made or deleted late in the exit finds
// it; at process exit it deletes what is still registered, oldest first.
class SingletonList
{
public:
    // Deleting outside the lock lets each destructor's Remove take it freely and find nothing.
    // mClosed makes later Add calls no-ops, so singletons made after this point are never deleted
    // here.
    void DeleteAll()
    {
        std::vector<SingletoneBase*> objects;
        {
            std::lock_guard<std::mutex> guard(mMutex);
            objects.swap(mObjects);
            mClosed = true;
        }
        for (SingletoneBase* object : objects)
            delete object;
    }

    void Add(SingletoneBase* object)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        if (!mClosed)
            mObjects.push_back(object);
    }

    void Remove(SingletoneBase* object)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        // Removing an absent pointer does nothing, which covers calls made during DeleteAll.
        mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
    }

private:
    std::mutex mMutex;
    std::vector<SingletoneBase*> mObjects;
    bool mClosed = false;
};

void DeleteSingletonsAtExit();

SingletonList& Singletons()
{
    // Made with new and never freed, so it outlives static destructors. atexit sits inside the
    // one-time initialiser, so it is registered once.
    static SingletonList& list = [] () -> SingletonList& {
        auto* made = new SingletonList;
        std::atexit(DeleteSingletonsAtExit);
        return *made;
    }();
    return list;
}

void DeleteSingletonsAtExit()
{
    Singletons().DeleteAll();
}

std::mutex gInstanceMutex;
// Published with release and read with acquire by Instance; gInstanceMutex only serialises
// creation.
std::atomic<ProcessLogWin32*> gLogInstance{nullptr};
std::atomic<ProcessLogWin32::TimeSource> gTimeSource{nullptr};
std::atomic<const CSysInfo*> gSysInfoOverride{nullptr};

void Now(SYSTEMTIME& now)
{
    // A test hook may replace the clock; null means the local time.
    ProcessLogWin32::TimeSource source = gTimeSource.load();
    if (source)
        source(now);
    else
        LogPlatform::LocalTime(now);
}

void CopyCut(char* dest, size_t size, const char* src)
{
    // Copies at most size-1 bytes and always terminates; a null src gives an empty text. size must
    // be at least 1.
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n)
        std::memcpy(dest, src, n);
    dest[n] = '\0';
}

constexpr size_t kMessageSize = 4096;

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[kMessageSize];
    // A null format is treated as empty. vsnprintf returns the full length, so the min below cuts
    // messages to 4095 characters. A negative result gives an empty message.
    int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (n < 0)
        return std::string();
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), kMessageSize - 1));
}

std::string TimeText()
{
    SYSTEMTIME now{};
    Now(now);
    char text[32];
    // For example, 9:05:03 and 7 ms gives "09:05:03.007".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    return text;
}

// Written as they stand by Open before any entry. The classes styled here are the ones Entry emits
// for error, info and block flags.
const char* const kHeader[] = {
    "<html>",
    "<head>",
    "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">",
    "<meta http-equiv=Content-Language content=ru>",
    "<style>\nbody {font-family:verdana;}\n",
    "hr { size:1px;color:000000 }\n",
    "div.error { border-width:0 0 0 0px;border-style:solid;border-color:FF0000;color:AA0000;"
    "background:#CCCCCC;font-weight:bold;padding-bottom:0px; }\n",
    "span.info { color:000000; }\n",
    "div.block { border-width:1px;border-style:solid;border-color:000000;padding:3px;margin-bottom:5px; }\n "
    "div.blockhead { border-width:0px;padding:3px; font-weight:bold ;color:000000;background:#DDDDDD;}\n ",
    "</style>",
    "</head>",
    "<body>",
};

// The open log the platform's lines go to.
std::atomic<ProcessLogWin32*> gPlatformLinesLog{nullptr};

// Takes the log's recursive entry lock so its SetContext and Error are not split by another
// thread's entry. The context it sets names this function and stays set for later entries until
// replaced.
void LogPlatformLine(const std::string& line)
{
    ProcessLogWin32* log = gPlatformLinesLog.load();
    if (!log)
        return;
    std::lock_guard<std::recursive_mutex> guard(log->EntryLock());
    log->SetContext(__FILE__, __TIMESTAMP__, __PRETTY_FUNCTION__, __LINE__);
    log->Error("%s", line.c_str());
}

} // namespace

SingletoneBase::SingletoneBase()
{
    Singletons().Add(this);
}

SingletoneBase::~SingletoneBase()
{
    Singletons().Remove(this);
}

// The fast path needs no lock. The second load under the mutex keeps two racing threads from
// making two logs.
ProcessLogWin32* Singletone<ProcessLog>::Instance()
{
    ProcessLogWin32* log = gLogInstance.load(std::memory_order_acquire);
    if (log)
        return log;
    std::lock_guard<std::mutex> guard(gInstanceMutex);
    log = gLogInstance.load();
    if (!log) {
        log = new ProcessLogWin32();
        gLogInstance.store(log, std::memory_order_release);
    }
    return log;
}

ProcessLogWin32::ProcessLogWin32()
{
    ClearContext();
}

ProcessLogWin32::~ProcessLogWin32()
{
    Close();
    ProcessLogWin32* self = this;
    // The instance pointer is cleared only if it still points here, so another live log stays
    // reachable.
    gLogInstance.compare_exchange_strong(self, nullptr);
}

void ProcessLogWin32::SetTimeSourceForTest(TimeSource source)
{
    gTimeSource.store(source);
}

void ProcessLogWin32::SetSysInfoForTest(const CSysInfo* info)
{
    gSysInfoOverride.store(info);
}

void ProcessLogWin32::ClearContext()
{
    mSourceFile[0] = '\0';
    mBuildTime[0] = '\0';
    mFunction[0] = '\0';
    mLine = 0;
}

void ProcessLogWin32::SetContext(const char* sourceFile, const char* buildTime, const char* function,
                                 int line)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    CopyCut(mSourceFile, sizeof mSourceFile, sourceFile);
    CopyCut(mBuildTime, sizeof mBuildTime, buildTime);
    CopyCut(mFunction, sizeof mFunction, function);
    mLine = line;
    // The module path is asked for again on each call; the three texts are cut to their buffers.
    mModulePath = LogPlatform::ModulePath();
}

void ProcessLogWin32::Open(const char* path)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    // The context is cleared even when nothing opens; a null path opens nothing.
    ClearContext();
    if (!path)
        return;
    // For example, an unopenable "C:\logs\run.htm" is tried as "run.htm" in the current folder,
    // then in the documents folder. If all three fail, Open returns with no header, and later
    // entries are dropped by the closed writer.
    if (!mWriter.Open(path)) {
        // The name alone, in the current folder, then in the user's documents.
        std::string name = path;
        size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        if (!mWriter.Open(name.c_str())) {
            std::string documents = LogPlatform::DocumentsFolder();
            if (documents.empty() || !mWriter.Open((documents + "\\" + name).c_str()))
                return;
        }
    }

    for (const char* line : kHeader)
        mWriter.WriteRaw(line);

    SYSTEMTIME now{};
    Now(now);
    // Reused by every line below and sized to the writer's cut, so no line is longer than the
    // writer keeps.
    char text[HtmlLog::kMaxEntry + 1];
    // Month, day, then a two-digit year.
    std::snprintf(text, sizeof text, "System time: [%02d-%02d-%02d %02d:%02d:%02d]", now.wMonth, now.wDay,
                  now.wYear % 100, now.wHour, now.wMinute, now.wSecond);
    mWriter.WriteEntry(LOG_INFO_LINE, text);

    CSysInfo collected;
    // Without a test override, a fresh collection runs on each Open.
    const CSysInfo* info = gSysInfoOverride.load();
    if (!info) {
        collected.Collect();
        info = &collected;
    }

    mWriter.WriteMarkupEntry(LOG_INFO_LINE, "Go to: <a href='#crash'>Crash dump</a>");
    mWriter.WriteEntry(LOG_BLOCK_HEAD, "System information");
    auto info4 = [&](const char* format, auto... args) {
        std::snprintf(text, sizeof text, format, args...);
        mWriter.WriteEntry(LOG_INFO_LINE, text);
    };
    info4("%s build=%d", info->mOSName.c_str(), static_cast<int>(info->mBuild));
    info4("WinMajor=%d WinMinor=%d", static_cast<int>(info->mMajor), static_cast<int>(info->mMinor));
    info4("CPUs: %d Speed=%d", static_cast<int>(info->mProcessorCount),
          static_cast<int>(info->mProcessorMHz));
    info4("%s %s %s", info->mProcessorIdentifier.c_str(), info->mProcessorVendor.c_str(),
          info->mProcessorName.c_str());
    // Bytes shifted by 20 give whole mebibytes, truncated; 3221225472 bytes gives 3072M.
    info4("Total size of physical memory=%dM", static_cast<int>(info->mTotalPhysical >> 20));
    info4("Size of physical memory available=%dM", static_cast<int>(info->mAvailablePhysical >> 20));
    info4("IE version: %d.%d.%d.%d", info->mIEVersion[0], info->mIEVersion[1], info->mIEVersion[2],
          info->mIEVersion[3]);
    info4("ADO version: %d.%d.%d.%d", info->mADOVersion[0], info->mADOVersion[1], info->mADOVersion[2],
          info->mADOVersion[3]);
    info4("User=%s (Admin rights=%d)", info->mUserName.c_str(), info->mAdminRights);
    mWriter.WriteEntry(LOG_BLOCK_END, "");
    mWriter.Flush();

    // The platform's own reports (a registry change whose folder could not be flushed) go in here
    // as errors while the file is open; those that came before it opened (the start-up's registry
    // writes) come in now, after the header.
    gPlatformLinesLog.store(this);
    LogPlatform::ReceivePlatformLines(&LogPlatformLine);
}

void ProcessLogWin32::Close()
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    ProcessLogWin32* self = this;
    // Only the log that took the platform lines hands them back; closing any other log leaves the
    // hook alone.
    if (gPlatformLinesLog.compare_exchange_strong(self, nullptr))
        LogPlatform::ReceivePlatformLines(nullptr);
    mWriter.Close();
}

void ProcessLogWin32::WriteFormatted(uint32_t flags, const char* message)
{
    // Block markers carry no time or file prefix.
    if (flags & (LOG_BLOCK_HEAD | LOG_BLOCK_END))
        flags |= LOG_NO_TIME | LOG_NO_FILE_LINE;
    std::string text = message;
    // The file prefix is added last so it comes first: "file(line) : hh:mm:ss.mmm : message".
    if (!(flags & LOG_NO_TIME))
        text = TimeText() + " : " + text;
    if (!(flags & LOG_NO_FILE_LINE)) {
        char prefix[300];
        std::snprintf(prefix, sizeof prefix, "%s(%d) : ", mSourceFile, mLine);
        text = prefix + text;
    }
    mWriter.WriteEntry(flags, text.c_str());
    mWriter.Flush();
}

// One error is a whole block: a head with file, line, time and message, four labelled lines, then
// the block end. Callers hold mLock.
void ProcessLogWin32::WriteError(const char* message)
{
    std::string head =
        std::string(mSourceFile) + "(" + std::to_string(mLine) + ") : " + TimeText() + " : " + message;
    // The head is fully escaped, message included.
    mWriter.WriteEntry(LOG_BLOCK_HEAD, head.c_str());
    // The ">>>>>" labels are the block's own text; only what follows them is escaped.
    mWriter.WriteLabelledEntry(LOG_ERROR_LINE, ">>>>>Module: ", mModulePath.c_str());
    std::string fileLine = std::string(mSourceFile) + "(" + std::to_string(mLine) + ")";
    mWriter.WriteLabelledEntry(LOG_ERROR_LINE, ">>>>>File: ", fileLine.c_str());
    mWriter.WriteLabelledEntry(LOG_ERROR_LINE, ">>>>>Func: ", mFunction);
    mWriter.WriteLabelledEntry(LOG_ERROR_LINE, ">>>>>Compiled at: ", mBuildTime);
    mWriter.WriteEntry(LOG_BLOCK_END, "");
    mWriter.Flush();
}

void ProcessLogWin32::Error(const char* format, ...)
{
    // The lock is held across formatting and writing, and is recursive so a caller already holding
    // it, as LogPlatformLine does, can re-enter.
    std::lock_guard<std::recursive_mutex> guard(mLock);
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    WriteError(message.c_str());
}

void ProcessLogWin32::Write(uint32_t flags, const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    // Write passes the caller's flags through; Info below always uses LOG_INFO_LINE.
    WriteFormatted(flags, message.c_str());
}

void ProcessLogWin32::Info(const char* format, ...)
{
    std::lock_guard<std::recursive_mutex> guard(mLock);
    va_list args;
    va_start(args, format);
    std::string message = FormatMessage(format, args);
    va_end(args);
    WriteFormatted(LOG_INFO_LINE, message.c_str());
}
