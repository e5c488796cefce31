/*
 * Implements fopen_s, _wfopen_s, _wfopen and PavoFopen on POSIX descriptors. The mode string is
 * parsed into open flags, the path is resolved, and the descriptor is wrapped in one of two ways:
 * by fdopen for binary modes, or by a fopencookie stream for text modes, the default. That
 * stream's TextStream cookie translates line endings. Directories are refused with EACCES. Text
 * streams are unbuffered and keep their own raw file offset, reading with pread and writing with
 * pwrite at it, except that appends use write at the end.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileUtil.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinCrt.h"

using namespace Pavo::Platform;

namespace {

struct OpenMode
{
    int flags = 0;
    bool text = true; // the runtime's default translation mode
    bool read = false;
    bool write = false;
    bool append = false;
};

// The first letter picks the base access and creation flags; the letters after it may come in any
// order. Fails on a null or empty mode, an unknown letter, or both 'b' and 't'; for example "a+b"
// gives read, write, append, binary and O_CREAT|O_APPEND|O_RDWR.
bool ParseMode(const char* mode, OpenMode& out)
{
    if (!mode || !*mode)
        return false;
    switch (mode[0]) {
    case 'r':
        out.read = true;
        break;
    case 'w':
        out.write = true;
        out.flags |= O_CREAT | O_TRUNC;
        break;
    case 'a':
        out.write = out.append = true;
        out.flags |= O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    bool sawB = false, sawT = false;
    for (const char* p = mode + 1; *p; ++p) {
        switch (*p) {
        case '+':
            out.read = out.write = true;
            break;
        case 'b':
            sawB = true;
            break;
        case 't':
            sawT = true;
            break;
        case 'x':
            out.flags |= O_EXCL;
            break;
        case 'c': // commit, no-commit, caching hints, temporary, no-inherit: no effect here
        case 'n':
        case 'S':
        case 'R':
        case 'N':
        case ' ':
            break;
        default:
            return false; // encodings (",ccs=") and unknown letters are refused
        }
    }
    if (sawB && sawT)
        return false;
    out.text = !sawB;
    // Access bits are chosen only after the loop, because '+' may appear anywhere after the first
    // letter.
    out.flags |= out.read && out.write ? O_RDWR : out.write ? O_WRONLY : O_RDONLY;
    return true;
}

// A text-mode stream: CRLF becomes LF on reading (a Ctrl-Z byte ends the data), LF becomes CRLF on
// writing.  Positions are raw byte offsets in the file, like the Windows runtime's.  The FILE on top
// is unbuffered so that stdio's idea of the position never disagrees with the file's.
struct TextStream
{
    int fd = -1;
    bool append = false;
    off64_t rawPos = 0;    // file offset of buf[pos]
    std::vector<char> buf; // raw bytes read ahead from rawPos
    size_t pos = 0;
    bool ended = false; // Ctrl-Z seen

    // Reads at rawPos + have, since rawPos is the offset of buf[pos], which is buf[0] after the
    // erase. Returns false at end of file or on an error, keeping any bytes already held.
    bool Fill()
    {
        // Keep unconsumed bytes (at most a pending '\r') and read more after them.
        if (pos > 0) {
            buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        pos = 0;
        size_t have = buf.size();
        buf.resize(have + 4096);
        ssize_t n;
        do {
            n = ::pread64(fd, buf.data() + have, 4096, rawPos + static_cast<off64_t>(have));
        } while (n < 0 && errno == EINTR);
        buf.resize(have + (n > 0 ? static_cast<size_t>(n) : 0));
        return n > 0;
    }

    // Stops at Ctrl-Z and stays stopped until a seek clears ended. A '\r' at the buffer's end
    // forces another Fill, so a CRLF split across reads still folds to one '\n'. rawPos advances
    // by raw bytes consumed, so each CRLF counts 2.
    ssize_t Read(char* out, size_t size)
    {
        size_t produced = 0;
        while (produced < size && !ended) {
            if (pos >= buf.size() && !Fill())
                break;
            char c = buf[pos];
            if (c == 0x1A) {
                ended = true;
                break;
            }
            if (c == '\r') {
                if (pos + 1 >= buf.size())
                    Fill();
                if (pos + 1 < buf.size() && buf[pos + 1] == '\n') {
                    out[produced++] = '\n';
                    pos += 2;
                    rawPos += 2;
                    continue;
                }
            }
            out[produced++] = c;
            ++pos;
            ++rawPos;
        }
        return static_cast<ssize_t>(produced);
    }

    // Expands each '\n' to CRLF but returns the caller's count, because stdio counts what it
    // handed in; "a\nb" writes 4 bytes and returns 3. Read-ahead is dropped because it may no
    // longer match the file.
    ssize_t Write(const char* data, size_t size)
    {
        std::string out;
        out.reserve(size + size / 16 + 1);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n')
                out += '\r';
            out += data[i];
        }
        buf.clear();
        pos = 0;
        const char* p = out.data();
        size_t left = out.size();
        while (left > 0) {
            // In append mode the descriptor's O_APPEND places each write at the end, so rawPos is
            // refreshed with lseek64 afterwards instead of advanced.
            ssize_t n = append ? ::write(fd, p, left) : ::pwrite64(fd, p, left, rawPos);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            p += n;
            left -= static_cast<size_t>(n);
            if (!append)
                rawPos += n;
        }
        if (append)
            rawPos = ::lseek64(fd, 0, SEEK_END);
        return static_cast<ssize_t>(size);
    }

    // Works in raw offsets only: SEEK_CUR is relative to rawPos and SEEK_END to the size from
    // fstat. The read-ahead is kept when the target equals rawPos, and a Ctrl-Z stop is always
    // cleared.
    int Seek(off64_t* offset, int whence)
    {
        off64_t base = 0;
        if (whence == SEEK_CUR) {
            base = rawPos;
        } else if (whence == SEEK_END) {
            struct stat st;
            if (::fstat(fd, &st) != 0)
                return -1;
            base = st.st_size;
        } else if (whence != SEEK_SET) {
            errno = EINVAL;
            return -1;
        }
        off64_t target = base + *offset;
        if (target < 0) {
            errno = EINVAL;
            return -1;
        }
        if (target != rawPos) {
            buf.clear();
            pos = 0;
        }
        rawPos = target;
        ended = false;
        *offset = target;
        return 0;
    }
};

ssize_t TextRead(void* cookie, char* out, size_t size)
{
    return static_cast<TextStream*>(cookie)->Read(out, size);
}

ssize_t TextWrite(void* cookie, const char* data, size_t size)
{
    return static_cast<TextStream*>(cookie)->Write(data, size);
}

int TextSeek(void* cookie, off64_t* offset, int whence)
{
    return static_cast<TextStream*>(cookie)->Seek(offset, whence);
}

// The cookie owns both the descriptor and itself, so this closes the one and deletes the other.
int TextClose(void* cookie)
{
    auto* stream = static_cast<TextStream*>(cookie);
    int rc = ::close(stream->fd);
    delete stream;
    return rc;
}

// Shared tail of the open functions. It sets *file to null first, so each failure path leaves it
// null, and returns 0 or an errno value.
errno_t OpenHost(FILE** file, const std::string& path, const char* modeText)
{
    if (!file)
        return EINVAL;
    *file = nullptr;
    OpenMode mode;
    if (!ParseMode(modeText, mode)) {
        errno = EINVAL;
        return EINVAL;
    }
    if (path.empty()) {
        errno = ENOENT;
        return ENOENT;
    }
    // O_CLOEXEC keeps the descriptor out of executed child programs; the 0666 permissions are
    // narrowed by the umask.
    int fd = ::open(path.c_str(), mode.flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat st;
    // Opening a directory read-only succeeds, so it is refused here with EACCES instead.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return EACCES;
    }
    if (mode.flags & O_CREAT)
        ForgetDirectoryListing(ParentOf(path));

    // The fdopen mode must agree with the descriptor's access; the "a" forms keep writes going to
    // the end.
    if (!mode.text) {
        const char* fdMode = mode.read && mode.write ? (mode.append ? "a+b" : "r+b")
                             : mode.write            ? (mode.append ? "ab" : "wb")
                                                     : "rb";
        FILE* f = ::fdopen(fd, fdMode);
        if (!f) {
            int err = errno;
            ::close(fd);
            return err;
        }
        *file = f;
        return 0;
    }

    auto* stream = new TextStream();
    stream->fd = fd;
    stream->append = mode.append;
    // An append stream starts at the end, so its first ftell reports the file size.
    if (mode.append)
        stream->rawPos = ::lseek64(fd, 0, SEEK_END);
    cookie_io_functions_t io{};
    // Leaving a callback null makes stdio fail that direction, matching the access the mode asked
    // for.
    io.read = mode.read ? TextRead : nullptr;
    io.write = mode.write ? TextWrite : nullptr;
    io.seek = TextSeek;
    io.close = TextClose;
    const char* cookieMode = mode.read && mode.write ? "r+" : mode.write ? "w" : "r";
    FILE* f = ::fopencookie(stream, cookieMode, io);
    if (!f) {
        int err = errno;
        ::close(fd);
        delete stream;
        return err;
    }
    ::setvbuf(f, nullptr, _IONBF, 0);
    *file = f;
    return 0;
}

// Mode letters are ASCII, so any other wide character becomes '?', which ParseMode then refuses.
std::string NarrowMode(const wchar_t* mode)
{
    std::string out;
    for (; mode && *mode; ++mode)
        out += (*mode > 0 && *mode < 0x80) ? static_cast<char>(*mode) : '?';
    return out;
}

} // namespace

errno_t fopen_s(FILE** file, const char* name, const char* mode)
{
    if (!file || !name || !mode) {
        errno = EINVAL;
        return EINVAL;
    }
    return OpenHost(file, ResolveAnsiPath(name), mode);
}

errno_t _wfopen_s(FILE** file, const wchar_t* name, const wchar_t* mode)
{
    if (!file || !name || !mode) {
        errno = EINVAL;
        return EINVAL;
    }
    std::string narrowMode = NarrowMode(mode);
    return OpenHost(file, ResolveWidePath(name), narrowMode.c_str());
}

// Unlike the _s form, this reports failure as a null return with errno set to the error code.
FILE* _wfopen(const wchar_t* name, const wchar_t* mode)
{
    FILE* f = nullptr;
    errno_t err = _wfopen_s(&f, name, mode);
    if (err)
        errno = err;
    return f;
}

FILE* PavoFopen(const char* name, const char* mode)
{
    FILE* f = nullptr;
    errno_t err = fopen_s(&f, name, mode);
    if (err)
        errno = err;
    return f;
}
