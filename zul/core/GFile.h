// A file with buffered byte access and endian-aware stream operators.
// Reads and writes go through one buffer, so byte-by-byte access costs no
// system call per byte; positions, sizes and reads always include writes
// still in the buffer. GetSize is the size known to this object: the size at
// opening, grown by its own writes and by reads, and set by SetSize.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Open modes; read and write may be combined with |.
inline constexpr unsigned O_READ = 0x80000000u;
inline constexpr unsigned O_WRITE = 0x40000000u;
inline constexpr unsigned O_READWRITE = O_READ | O_WRITE;

class GFile
{
public:
    GFile();
    virtual ~GFile();
    GFile(const GFile &) = delete;
    GFile &operator=(const GFile &) = delete;

    // Stream operators for 16- and 32-bit values read and write big-endian
    // while this is 1, little-endian while it is 0 (the state after construction).
    std::uint8_t SwapBytes = 0;

    virtual bool Open() const;  // is a file open
    // Opens path (not a folder); an open with write access creates the file
    // if missing but never cuts it.
    virtual bool Open(const std::string &path, unsigned mode);
    // Works on a duplicate of fd, an open file (a private temporary file
    // that must not be reopened by name); Name stays empty.
    bool OpenDescriptor(int fd, unsigned mode);
    // Writes what is still buffered; false if any write to disk failed.
    virtual bool Close();
    // Returns the number of bytes read: fewer than asked at the end of the file,
    // 0 at the end or on error (then Eof or a failed state tells which).
    virtual std::int64_t Read(void *buffer, std::int64_t size);
    // Returns the number of bytes taken; fewer once a write to disk has failed.
    virtual std::int64_t Write(const void *buffer, std::int64_t size);
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    // Returns the new position, or -1 on failure.
    virtual std::int64_t Seek(std::int64_t position, int whence = 0);
    virtual std::int64_t GetPosition() const;
    virtual std::int64_t GetSize() const;
    virtual bool SetSize(std::int64_t size);  // grows with zeros or cuts; position kept
    virtual bool Eof() const;                 // the position is at or after the end
    // Reads one line without its line end ("\n" or "\r\n"); false at the end.
    virtual bool ReadStr(std::string &line);
    virtual bool WriteStr(std::string_view text);
    // printf-style text; returns the number of bytes written or -1.
    virtual int Print(const char *format, ...) __attribute__((format(printf, 2, 3)));
    const std::string &Name() const { return path_; }

    // Past the end these yield 0 and leave Eof true.
    GFile &operator>>(std::uint8_t &value);
    GFile &operator>>(std::int8_t &value);
    GFile &operator>>(char &value);
    GFile &operator>>(std::uint16_t &value);
    GFile &operator>>(std::int16_t &value);
    GFile &operator>>(std::uint32_t &value);
    GFile &operator>>(std::int32_t &value);
    GFile &operator<<(std::uint8_t value);
    GFile &operator<<(std::int8_t value);
    GFile &operator<<(char value);
    GFile &operator<<(std::uint16_t value);
    GFile &operator<<(std::int16_t value);
    GFile &operator<<(std::uint32_t value);
    GFile &operator<<(std::int32_t value);

private:
    void Adopt(int fd, bool readable, bool writable);
    template <typename T> void ReadValue(T &value);
    template <typename T> void WriteValue(T value);

    struct State;
    State *state_;
    std::string path_;
};
