#include "inspector/streams/StreamEventReader.h"

#include <sys/mman.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{

// Chunks are read from the start of the page of the file they begin in,
// into buffers that start on a page: the kernel's copy of a page then goes
// to the same place in a page of the buffer. On some processors (AMD Zen 3)
// it runs at a quarter of its speed when the destination lies 1 to 31 bytes
// past that place, as in a large buffer from malloc (16 bytes into a page).
constexpr std::int64_t kPage = 4096;

}  // namespace

void StreamEventReader::Unmap::operator()(std::uint8_t *bytes) const
{
    ::munmap(bytes, size);
}

StreamEventReader::Buffer StreamEventReader::OpenWithBuffer(GFile &file) const
{
    const std::size_t size = (chunkSize_ + 2 * kPage - 1) / kPage * kPage;  // a chunk and its lead
    // Its pages are all mapped at once: one fault a page, as the first read
    // into a new buffer would take, costs a scan several per cent in a
    // virtual machine.
    void *pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED)
        return Buffer();
    Buffer buffer(static_cast<std::uint8_t *>(pages), Unmap{size});
    if (!file.Open(path_, O_READ))
        return Buffer();
    return buffer;
}

std::size_t StreamEventReader::DefaultWorkers()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

std::int64_t StreamEventReader::GroupChunks(std::int64_t bytes, std::size_t chunkSize, std::size_t workers)
{
    const auto step = std::int64_t(chunkSize - GStreamScanner::LOOK_AHEAD);
    const std::int64_t chunks = std::max<std::int64_t>(bytes, 0) / step + 1;
    return std::clamp<std::int64_t>(chunks / std::int64_t(4 * std::max<std::size_t>(workers, 1)), MIN_GROUP,
                                    MAX_GROUP);
}

namespace
{

std::int64_t FileSize(const std::string &path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : std::int64_t(size);
}

}  // namespace

StreamEventReader::StreamEventReader(const std::string &path, std::int64_t from,
                                     std::size_t chunkSize, std::size_t workers)
    : path_(path), from_(from), chunkSize_(chunkSize),
      groupChunks_(GroupChunks(FileSize(path) - from, chunkSize, workers)), workerCount_(workers),
      batches_(2 * workers)
{
    try
    {
        workers_.reserve(workers);
        for (std::size_t worker = 0; worker < workers; ++worker)
            workers_.emplace_back([this, worker](std::stop_token stop) { Work(stop, worker); });
    }
    catch (const std::system_error &)
    {
        workers_.clear();  // stops and waits for those that did start
    }
    if (workers_.empty())
    {
        alone_ = std::make_unique<Alone>();
        alone_->buffer = OpenWithBuffer(alone_->file);
    }
}

bool StreamEventReader::SearchChunk(GFile &file, std::uint8_t *buffer, std::int64_t chunk,
                                    std::vector<StreamEvent> &events) const
{
    const auto size = std::int64_t(chunkSize_);
    const std::int64_t start =
        from_ + chunk * (size - std::int64_t(GStreamScanner::LOOK_AHEAD));
    const std::int64_t lead = start % kPage;
    std::int64_t got = 0;
    if (buffer && file.Seek(start - lead, 0) == start - lead)
        got = file.Read(buffer, lead + size) - lead;
    const bool last = got < size;
    if (got > 0)
    {
        const auto bytes = std::size_t(got);
        const std::size_t limit = last ? bytes : bytes - GStreamScanner::LOOK_AHEAD;
        const Sought sought = startCodesOnly_.load(std::memory_order_relaxed) ? Sought::START_CODES
                                                                              : Sought::FRAMES_AND_START_CODES;
        GStreamScanner::FindEvents(buffer + lead, bytes, limit, start, events, FastestNextBeginnings(sought));
    }
    return last;
}

std::int64_t StreamEventReader::FirstChunkOf(std::int64_t group) const
{
    const auto firstRound = std::int64_t(workerCount_);
    if (group <= firstRound)
        return group * MIN_GROUP;
    return firstRound * MIN_GROUP + (group - firstRound) * groupChunks_;
}

// Worker w reads and searches groups w, w + workers, w + 2 workers, ...
void StreamEventReader::Work(std::stop_token stop, std::size_t worker)
{
    const auto workers = std::int64_t(workerCount_);
    GFile file;
    const Buffer buffer = OpenWithBuffer(file);
    std::vector<StreamEvent> events;
    for (std::int64_t group = std::int64_t(worker);; group += workers)
        for (std::int64_t chunk = FirstChunkOf(group); chunk < FirstChunkOf(group + 1); ++chunk)
        {
            const bool last = SearchChunk(file, buffer.get(), chunk, events);
            const bool groupEnd = last || chunk + 1 == FirstChunkOf(group + 1);
            if (groupEnd || events.size() >= MAX_BATCH)
                if (!Publish(stop, batches_[std::size_t(group) % batches_.size()], events, groupEnd, last) || last)
                    return;
        }
}

// Hands events over once the caller gave back what this worker handed over
// before, and leaves `events` empty; false when asked to stop instead.
bool StreamEventReader::Publish(std::stop_token stop, Batch &batch,
                                std::vector<StreamEvent> &events, bool groupEnd, bool last)
{
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&batch] { return !batch.ready; }))
            return false;
        batch.events.swap(events);  // the worker refills the caller's old vector
        batch.groupEnd = groupEnd;
        batch.last = last;
        batch.ready = true;
    }
    changed_.notify_all();
    events.clear();
    return true;
}

const std::vector<StreamEvent> *StreamEventReader::Next()
{
    if (alone_)
        return NextWithoutWorkers();
    std::unique_lock lock(mutex_);
    if (held_)
    {
        held_->ready = false;
        held_ = nullptr;
        changed_.notify_all();
    }
    if (ended_)
        return nullptr;
    Batch &batch = batches_[group_ % batches_.size()];
    changed_.wait(lock, [&batch] { return batch.ready; });
    held_ = &batch;
    ended_ = batch.last;
    if (batch.groupEnd)
        ++group_;
    return &batch.events;
}

const std::vector<StreamEvent> *StreamEventReader::NextWithoutWorkers()
{
    if (ended_)
        return nullptr;
    alone_->events.clear();
    ended_ = SearchChunk(alone_->file, alone_->buffer.get(), alone_->chunk++, alone_->events);
    return &alone_->events;
}
