/*
 * Gives a file buffered, seekable reading and writing through one 64 KiB window kept in State.
 * Read and Write copy from and to that window; moving it elsewhere first writes the pending bytes
 * out, so a disk error may only surface in a later call or in Close. Reads and writes on disk name
 * their offset, so position is the one that counts, not the descriptor's own. The text functions
 * and stream operators are built on Read and Write. Nothing here locks, so threads sharing an
 * object must take turns.
 */
#include "zul/core/GFile.h"

#include "zul/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Large enough that byte-by-byte stream operators cost a memcpy, not a syscall.
constexpr std::int64_t kBufferSize = 64 * 1024;

std::int64_t ReadAt(int fd, std::uint8_t *out, std::int64_t size, std::int64_t offset)
{
    std::size_t got;
    // A read that fails ends what there is to read, as the file's end does.
    ReadAll(fd, out, std::size_t(size), off_t(offset), got);
    return std::int64_t(got);
}

bool WriteAt(int fd, const std::uint8_t *data, std::int64_t size, std::int64_t offset)
{
    return WriteAll(fd, std::string_view(reinterpret_cast<const char *>(data), std::size_t(size)), off_t(offset));
}

int OpenOrCreateWritable(const std::string &path, int flags)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO. The type is checked on the open
    // descriptor, and blocking mode is restored afterwards for devices that are accepted.
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) ||
                    S_ISSOCK(info.st_mode)))
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// One buffer window [start, start + length) of the file. It only ever holds
// bytes read from the file or written by us, never a gap, so reads served from
// it always see pending writes. Bytes [dirtyLow, dirtyHigh) are not yet on disk.
struct GFile::State
{
    int fd = -1;
    bool readable = false;
    bool writable = false;
    // Stays set until the state is replaced by Close or Adopt.
    bool failed = false;  // a write to disk failed; further writes are refused
    std::int64_t position = 0;
    std::int64_t size = 0;  // logical size, pending writes included
    std::vector<std::uint8_t> buffer;
    std::int64_t start = 0;
    std::int64_t length = 0;
    // Both offsets count from start, not from the beginning of the file.
    std::int64_t dirtyLow = 0;
    std::int64_t dirtyHigh = 0;

    bool Dirty() const { return dirtyHigh > dirtyLow; }

    bool Flush()
    {
        if (Dirty())
        {
            bool ok = WriteAt(fd, buffer.data() + dirtyLow, dirtyHigh - dirtyLow, start + dirtyLow);
            // The range is cleared before the result is looked at, so bytes that failed are not
            // written again by a later Flush or Close.
            dirtyLow = dirtyHigh = 0;
            if (!ok)
            {
                failed = true;
                // The window now holds bytes the disk may lack, so it must not serve reads any
                // more.
                length = 0;
                return false;
            }
        }
        // With nothing pending, an earlier failure is still reported; this is how Close learns of
        // it.
        return !failed;
    }

    // Empties the window, writing pending bytes first.
    bool Drop()
    {
        bool ok = Flush();
        length = 0;
        return ok;
    }

    bool Holds(std::int64_t at) const { return at >= start && at < start + length; }

    // The quick path of the stream operators: size bytes wholly in the window.
    bool Take(std::uint8_t *out, std::int64_t size)
    {
        // On false nothing has moved, so the caller can fall back to Read, which copes with values
        // crossing the window's edge.
        if (!readable || !Holds(position) || position + size > start + length)
            return false;
        std::memcpy(out, buffer.data() + (position - start), size_t(size));
        position += size;
        return true;
    }
};

GFile::GFile() : state_(new State) {}

GFile::~GFile()
{
    Close();
    delete state_;
}

bool GFile::Open() const
{
    return state_->fd >= 0;
}

bool GFile::Open(const std::string &path, unsigned mode)
{
    // The old file is closed before the arguments are checked, so a failed Open leaves the object
    // closed.
    Close();
    bool readable = (mode & O_READ) != 0;
    bool writable = (mode & O_WRITE) != 0;
    if (path.empty() || (!readable && !writable))
        return false;
    // Reading takes regular files only: a FIFO or device named like a file
    // would block or never end. Written files are created when missing, and
    // may be devices (a null or full device), but never FIFOs or folders.
    int fd = !writable ? OpenRegularFile(path, O_RDONLY)
                       : OpenOrCreateWritable(path, readable ? O_RDWR : O_WRONLY);
    if (fd < 0)
        return false;
    Adopt(fd, readable, writable);
    path_ = path;
    return true;
}

bool GFile::OpenDescriptor(int fd, unsigned mode)
{
    Close();
    bool readable = (mode & O_READ) != 0;
    bool writable = (mode & O_WRITE) != 0;
    // Works on a duplicate: the caller keeps fd and still has to close it, and Close here affects
    // only the copy.
    int copy = fd >= 0 && (readable || writable) ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0)
        return false;
    Adopt(copy, readable, writable);
    return true;
}

void GFile::Adopt(int fd, bool readable, bool writable)
{
    struct stat info;
    State &s = *state_;
    s = State{};
    s.fd = fd;
    s.readable = readable;
    s.writable = writable;
    // Devices have no meaningful st_size, so their size starts at 0 and grows with the position
    // reached.
    s.size = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? std::int64_t(info.st_size) : 0;
    s.buffer.resize(size_t(kBufferSize));
}

bool GFile::Close()
{
    State &s = *state_;
    if (s.fd < 0)
        return false;
    bool ok = s.Flush();
    // On Linux the descriptor is gone even when close reports EINTR; a retry could hit a number
    // already reused.
    if (::close(s.fd) != 0 && errno != EINTR)
        ok = false;
    s = State{};
    path_.clear();
    return ok;
}

std::int64_t GFile::Read(void *buffer, std::int64_t size)
{
    State &s = *state_;
    if (s.fd < 0 || !s.readable || !buffer || size <= 0)
        return 0;
    auto *out = static_cast<std::uint8_t *>(buffer);
    std::int64_t done = 0;
    while (done < size)
    {
        std::int64_t want = size - done;
        // A request may take several rounds: with 4 bytes left in the window, a read of 10 copies
        // 4, refills the window at the new position and copies 6.
        if (s.Holds(s.position))
        {
            std::int64_t offset = s.position - s.start;
            std::int64_t take = std::min(want, s.length - offset);
            std::memcpy(out + done, s.buffer.data() + offset, size_t(take));
            done += take;
            s.position += take;
            continue;
        }
        // Pending bytes must reach the disk before it is read, or the read would return old
        // content. After a failed write this ends the read.
        if (!s.Drop())
            break;
        // Large requests go straight into the caller's memory, saving a copy. The window stays
        // empty, and a short result is final.
        if (want >= kBufferSize)
        {
            std::int64_t got = ReadAt(s.fd, out + done, want, s.position);
            done += got;
            s.position += got;
            break;
        }
        std::int64_t got = ReadAt(s.fd, s.buffer.data(), kBufferSize, s.position);
        if (got <= 0)
            break;
        s.start = s.position;
        s.length = got;
    }
    // Another writer may have grown the file since we opened it.
    if (done > 0)
        s.size = std::max(s.size, s.position);
    return done;
}

std::int64_t GFile::Write(const void *buffer, std::int64_t size)
{
    State &s = *state_;
    if (s.fd < 0 || !s.writable || s.failed || !buffer || size <= 0)
        return 0;
    auto *in = static_cast<const std::uint8_t *>(buffer);
    std::int64_t done = 0;
    while (done < size)
    {
        std::int64_t want = size - done;
        // Writing may overlap the window or continue right at its end. Starting further on would
        // leave a gap of bytes that were never read or written, which the window must not contain.
        bool appendable = s.position >= s.start && s.position <= s.start + s.length &&
                          s.position - s.start < kBufferSize;
        if (!appendable)
        {
            if (!s.Drop())
                break;
            s.start = s.position;
        }
        // Only with an empty window may data bypass it, or the window could keep outdated bytes.
        // With 100 bytes held from the window's start, a write of 200000 first fills the remaining
        // 65436, flushes, then sends 134564 directly.
        if (s.length == 0 && want >= kBufferSize)
        {
            if (!WriteAt(s.fd, in + done, want, s.position))
            {
                s.failed = true;
                break;
            }
            done += want;
            s.position += want;
            break;
        }
        std::int64_t offset = s.position - s.start;
        std::int64_t take = std::min(want, kBufferSize - offset);
        std::memcpy(s.buffer.data() + offset, in + done, size_t(take));
        if (s.Dirty())
        {
            // One range covers all changes: after writes at 0-4 and 10-12 it is 0-12. The bytes
            // between are valid window content, so writing them again does no harm.
            s.dirtyLow = std::min(s.dirtyLow, offset);
            s.dirtyHigh = std::max(s.dirtyHigh, offset + take);
        }
        else
        {
            s.dirtyLow = offset;
            s.dirtyHigh = offset + take;
        }
        s.length = std::max(s.length, offset + take);
        done += take;
        s.position += take;
    }
    s.size = std::max(s.size, s.position);
    // Counts bytes accepted, which may still be waiting in the window.
    return done;
}

std::int64_t GFile::Seek(std::int64_t position, int whence)
{
    State &s = *state_;
    if (s.fd < 0)
        return -1;
    std::int64_t base;
    switch (whence)
    {
    case 0: base = 0; break;
    case 1: base = s.position; break;
    // The end includes writes still pending: at size 100, Seek(-10, 2) gives 90.
    case 2: base = s.size; break;
    default: return -1;
    }
    std::int64_t target;
    // A refused seek leaves the position as it was. A target past the end is accepted, and no disk
    // access happens here.
    if (__builtin_add_overflow(base, position, &target) || target < 0)
        return -1;
    s.position = target;
    return target;
}

std::int64_t GFile::GetPosition() const
{
    return state_->fd >= 0 ? state_->position : -1;
}

std::int64_t GFile::GetSize() const
{
    return state_->fd >= 0 ? state_->size : -1;
}

bool GFile::SetSize(std::int64_t size)
{
    State &s = *state_;
    if (s.fd < 0 || !s.writable || size < 0)
        return false;
    // The window may hold bytes beyond the new end; flushed after the cut, they would lengthen the
    // file again. The position is not moved, so it can end up past the end.
    if (!s.Drop())
        return false;
    int result;
    do
        result = ::ftruncate(s.fd, off_t(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    s.size = size;
    return true;
}

bool GFile::Eof() const
{
    // Compares positions instead of waiting for a failed read, so an empty file is at its end as
    // soon as it is opened.
    return state_->fd < 0 || state_->position >= state_->size;
}

bool GFile::ReadStr(std::string &line)
{
    line.clear();
    char c;
    bool any = false;
    while (Read(&c, 1) == 1)
    {
        // Tells an empty line from the end of the file: "\n" gives an empty line and true, no
        // bytes at all give false.
        any = true;
        if (c == '\n')
            break;
        line += c;
    }
    // Accepts CRLF endings: "ab\r\n" gives "ab". Just one '\r' is removed.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool GFile::WriteStr(std::string_view text)
{
    return Write(text.data(), std::int64_t(text.size())) == std::int64_t(text.size());
}

int GFile::Print(const char *format, ...)
{
    if (!format)
        return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf only measures and uses up its argument list, so the second needs one of
    // its own.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0)
    {
        // Leaves room for the terminating zero, which is cut off again before writing.
        text.resize(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(length));
    }
    va_end(args);
    if (length < 0)
        return -1;
    return WriteStr(text) ? length : -1;
}

template <typename T> void GFile::ReadValue(T &value)
{
    std::uint8_t bytes[sizeof(T)];
    // A value that cannot be read in full is left at 0.
    value = 0;
    if (!state_->Take(bytes, sizeof(T)) && Read(bytes, sizeof(T)) != std::int64_t(sizeof(T)))
        return;
    std::uint32_t assembled = 0;
    for (size_t i = 0; i < sizeof(T); i++)
    {
        // Files are little-endian unless SwapBytes is set, whatever the machine's own order: bytes
        // 34 12 (hex) give 0x1234, with SwapBytes 0x3412. The 32-bit accumulator limits T to four
        // bytes.
        size_t index = SwapBytes ? i : sizeof(T) - 1 - i;
        assembled = assembled << 8 | bytes[index];
    }
    value = T(assembled);
}

template <typename T> void GFile::WriteValue(T value)
{
    std::uint8_t bytes[sizeof(T)];
    auto raw = std::uint32_t(value);
    for (size_t i = 0; i < sizeof(T); i++)
    {
        // Mirrors ReadValue: 0x1234 is stored as 34 12, with SwapBytes as 12 34.
        size_t index = SwapBytes ? sizeof(T) - 1 - i : i;
        bytes[index] = std::uint8_t(raw >> (8 * i));
    }
    // The operators cannot return a count; a failure on disk shows in the result of Close.
    Write(bytes, sizeof(T));
}

// The argument's type decides how many bytes are consumed, so reads must use the same types in the
// same order as the writes did.
GFile &GFile::operator>>(std::uint8_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(std::int8_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(char &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(std::uint16_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(std::int16_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(std::uint32_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator>>(std::int32_t &value) { ReadValue(value); return *this; }
GFile &GFile::operator<<(std::uint8_t value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(std::int8_t value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(char value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(std::uint16_t value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(std::int16_t value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(std::uint32_t value) { WriteValue(value); return *this; }
GFile &GFile::operator<<(std::int32_t value) { WriteValue(value); return *this; }
