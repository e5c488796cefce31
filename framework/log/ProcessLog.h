// The process log: one HTML file per process ("log.html") that any code writes errors and
// information entries into. Callers set the context (source file, build stamp, function,
// line) and then write; the PLOG_ERROR / PLOG_INFO macros do both under the log's lock, so
// two threads never mix up each other's context or entries.
#pragma once

#include "framework/log/CSysInfo.h"
#include "framework/log/HtmlLog.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class NoCopy
{
protected:
    NoCopy() = default;
    ~NoCopy() = default;

public:
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
};

// Every singleton registers itself in one process-wide list; at process exit the list
// deletes the objects still in it, in the order they were created.
class SingletoneBase : public NoCopy
{
public:
    SingletoneBase();
    virtual ~SingletoneBase();
};

// A process-wide object of class T (which derives from Singletone<T>), created on first use
// and deleted by the singleton list at process exit.
template <class T> class Singletone : public SingletoneBase
{
public:
    static T* Instance()
    {
        T* instance = sInstance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        std::lock_guard<std::mutex> guard(sMutex);
        instance = sInstance.load();
        if (!instance) {
            instance = new T();
            sBase.store(instance);
            sInstance.store(instance, std::memory_order_release);
        }
        return instance;
    }

protected:
    Singletone() = default;
    ~Singletone() override
    {
        if (sBase.load() == this) {
            sInstance.store(nullptr);
            sBase.store(nullptr);
        }
    }

private:
    static inline std::atomic<T*> sInstance{nullptr};
    static inline std::atomic<Singletone*> sBase{nullptr};
    static inline std::mutex sMutex;
};

class ProcessLogWin32;
class ProcessLog;

template <> class Singletone<ProcessLog> : public SingletoneBase
{
public:
    // The process's log, created (closed) on first use.
    static ProcessLogWin32* Instance();

protected:
    Singletone() = default;
    ~Singletone() override = default;
};

#define PAVO_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

class ProcessLog
{
public:
    virtual ~ProcessLog() = default;
    virtual void Open(const char* path) = 0;
    PAVO_PRINTF_FORMAT(2, 3) virtual void Error(const char* format, ...) = 0;
    PAVO_PRINTF_FORMAT(3, 4) virtual void Write(uint32_t flags, const char* format, ...) = 0;
    PAVO_PRINTF_FORMAT(2, 3) virtual void Info(const char* format, ...) = 0;
    virtual void SetContext(const char* sourceFile, const char* buildTime, const char* function,
                            int line) = 0;
};

class CSysInfo;

class ProcessLogWin32 : public ProcessLog, public Singletone<ProcessLog>
{
public:
    ProcessLogWin32();
    ~ProcessLogWin32() override;

    void Open(const char* path) override;
    PAVO_PRINTF_FORMAT(2, 3) void Error(const char* format, ...) override;
    PAVO_PRINTF_FORMAT(3, 4) void Write(uint32_t flags, const char* format, ...) override;
    PAVO_PRINTF_FORMAT(2, 3) void Info(const char* format, ...) override;
    void SetContext(const char* sourceFile, const char* buildTime, const char* function, int line) override;

    // Writes "</body>" and closes the file; done at destruction, callable earlier.
    void Close();
    bool IsOpen() const { return mWriter.IsOpen(); }

    // Held across a SetContext + Error/Info pair so another thread's entry cannot slip in.
    std::recursive_mutex& EntryLock() { return mLock; }

    // Test hooks: a fixed clock and fixed system facts for byte-exact output.
    using TimeSource = void (*)(SYSTEMTIME& now);
    static void SetTimeSourceForTest(TimeSource source);
    static void SetSysInfoForTest(const CSysInfo* info);

private:
    void WriteFormatted(uint32_t flags, const char* text);
    void WriteError(const char* text);
    void ClearContext();

    std::string mModulePath;
    char mSourceFile[256];
    char mBuildTime[256];
    char mFunction[2048];
    int32_t mLine;
    HtmlLog mWriter;
    std::recursive_mutex mLock;
};

#define PAVO_PLOG_ENTRY(method, ...)                                                                         \
    do {                                                                                                     \
        ProcessLogWin32* plogInstance_ = Singletone<ProcessLog>::Instance();                                 \
        std::lock_guard<std::recursive_mutex> plogGuard_(plogInstance_->EntryLock());                        \
        plogInstance_->SetContext(__FILE__, __TIMESTAMP__, __PRETTY_FUNCTION__, __LINE__);                   \
        plogInstance_->method(__VA_ARGS__);                                                                  \
    } while (0)

#define PLOG_ERROR(...) PAVO_PLOG_ENTRY(Error, __VA_ARGS__)
#define PLOG_INFO(...) PAVO_PLOG_ENTRY(Info, __VA_ARGS__)
