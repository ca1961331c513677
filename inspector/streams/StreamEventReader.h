// Reads a file in overlapping chunks on a few worker threads; each worker
// searches the chunks it read for stream events while they are still in its
// processor's cache, and the caller takes the events back in file order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "inspector/streams/GStreamScanner.h"
#include "zul/core/GFile.h"

class StreamEventReader
{
public:
    // Chunks of chunkSize bytes (more than GStreamScanner::LOOK_AHEAD) from
    // position `from` of the file at path, each starting LOOK_AHEAD bytes
    // before the one before it ends. With no workers, or where no thread can be
    // started, the caller reads and searches the chunks itself, one at a time.
    StreamEventReader(const std::string &path, std::int64_t from, std::size_t chunkSize,
                      std::size_t workers = DefaultWorkers());
    // Stops the workers (waking any that wait for the caller) and waits for them.
    ~StreamEventReader() = default;
    StreamEventReader(const StreamEventReader &) = delete;
    StreamEventReader &operator=(const StreamEventReader &) = delete;

    // The next events in file order, waiting for them while they are found;
    // nothing after the last chunk: the one whose read came up short, at the
    // end of the file or on an error. The events stay until the next call.
    const std::vector<StreamEvent> *Next();

    // From now on the chunks not yet searched are searched for start codes
    // alone: audio frames no longer count. Any thread may call it.
    void SeekStartCodesOnly() { startCodesOnly_.store(true, std::memory_order_relaxed); }

    // One per processor, at least two and at most four: more gain little, as
    // together they already copy as fast as the memory delivers.
    static std::size_t DefaultWorkers();

    // Chunks are dealt out in groups: each wakes the caller only once, and
    // a wake-up costs a worker its processor for a moment. Groups are as large
    // as MAX_GROUP chunks where each worker still gets four of them, so that
    // a small file is shared out evenly too; never smaller than MIN_GROUP.
    // The first group of each worker holds MIN_GROUP chunks: what the caller
    // learns from them early may make the search of the rest quicker.
    static constexpr std::int64_t MIN_GROUP = 8, MAX_GROUP = 32;
    // The chunks a group holds for a file of `bytes` bytes from the start of the scan.
    static std::int64_t GroupChunks(std::int64_t bytes, std::size_t chunkSize, std::size_t workers);
    // A group hands its events over early once it holds this many, which
    // bounds the memory a file dense with events takes.
    static constexpr std::size_t MAX_BATCH = std::size_t(1) << 16;

private:
    // A read buffer of its own pages of memory.
    struct Unmap
    {
        std::size_t size;
        void operator()(std::uint8_t *bytes) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], Unmap>;

    // What one worker hands over to the caller.
    struct Batch
    {
        std::vector<StreamEvent> events;
        bool groupEnd = false;  // the group's last events: the caller moves on to the next worker
        bool last = false;      // nothing follows in the file
        bool ready = false;     // found and not yet given back by the caller
    };

    // A buffer for one chunk opened on the file, or nothing without memory
    // or the file.
    Buffer OpenWithBuffer(GFile &file) const;
    // Reads chunk `chunk` into buffer and appends its events; true when it
    // was the last.
    bool SearchChunk(GFile &file, std::uint8_t *buffer, std::int64_t chunk,
                     std::vector<StreamEvent> &events) const;
    void Work(std::stop_token stop, std::size_t worker);
    const std::vector<StreamEvent> *NextWithoutWorkers();
    bool Publish(std::stop_token stop, Batch &batch, std::vector<StreamEvent> &events,
                 bool groupEnd, bool last);
    std::int64_t FirstChunkOf(std::int64_t group) const;

    const std::string path_;
    const std::int64_t from_;
    const std::size_t chunkSize_;
    const std::int64_t groupChunks_;
    std::atomic<bool> startCodesOnly_ = false;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    const std::size_t workerCount_;
    // Two per worker: group g goes through batches_[g % (2 workers)], so that
    // a worker may finish a group while the caller still holds its last one.
    std::vector<Batch> batches_;
    std::size_t group_ = 0;       // the group the caller takes events from
    Batch *held_ = nullptr;       // what the caller took last
    bool ended_ = false;          // the last chunk was handed out
    // What the caller uses when it reads and searches the chunks itself.
    struct Alone
    {
        GFile file;
        Buffer buffer;
        std::int64_t chunk = 0;
        std::vector<StreamEvent> events;
    };
    std::unique_ptr<Alone> alone_;
    std::vector<std::jthread> workers_;  // last: stopped and joined before the rest goes
};
