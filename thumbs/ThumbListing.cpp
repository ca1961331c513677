#include "thumbs/ThumbListing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "zul/core/FileDevice.h"
#include "zul/core/GFilter.h"
#include "zul/core/VDirectory.h"
#include "zul/core/ZulString.h"

namespace {

// Only a few bytes are read: the descriptor may stay non-blocking. A look
// at a file's type does not count as reading it (O_NOATIME, where allowed).
constexpr int PeekFlags = O_RDONLY | O_NONBLOCK;

// Ignoring case; names equal but for case keep a fixed order.
bool NameBefore(const std::string &a, const std::string &b)
{
    const auto foldedLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), foldedLess))
        return true;
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), foldedLess);
    return !greater && a < b;
}

}  // namespace

ThumbListing::ThumbListing(const std::string &folder)
    : base_(WithSlash(folder))
{
    std::unique_ptr<VDirectory> dir = FileDevice::Instance()->GetDir();
    if (!dir)
        return;
    for (bool more = dir->FirstEntry(base_ + "*"); more; more = dir->NextEntry()) {
        if (!folder_)
            folder_.Reset(dir->TakeFolder());
        // A file no filter takes by its name is never opened.
        if (!dir->IsFolder() && GFilterFactory::ForName((base_ + dir->EntryName()).c_str()))
            names_.push_back(dir->EntryName());
    }
    dir->EndListing();
    std::sort(names_.begin(), names_.end(), NameBefore);
    images_.assign(names_.size(), 0);
    batchDone_ = std::vector<std::atomic<bool>>((names_.size() + Batch - 1) / Batch);
}

int ThumbListing::OpenToPeek(const std::string &name)
{
    for (;;) {
        const bool keepTime = keepAccessTime_.load(std::memory_order_relaxed);
        const int flags = PeekFlags | (keepTime ? O_NOATIME : 0);
        int fd = OpenRegularAt(folder_.Get(), name, flags);
        if (fd < 0 && (errno == ELOOP || !folder_))
            fd = OpenRegularFile(base_ + name, flags);  // a link: followed, as the user's own path
        if (fd >= 0 || errno != EPERM || !keepTime)
            return fd;
        // Only a file's owner may leave its access time alone.
        keepAccessTime_.store(false, std::memory_order_relaxed);
    }
}

bool ThumbListing::TakesFirstBytes(const std::string &name)
{
    UniqueFd fd(OpenToPeek(name));
    if (!fd)
        return false;
    std::array<std::uint8_t, GFilterFactory::HeaderBytes> head{};
    std::size_t got;
    return ReadAll(fd.Get(), head.data(), head.size(), 0, got) && got > 0 &&
           GFilterFactory::Recognise((base_ + name).c_str(), head.data(), got) != nullptr;
}

void ThumbListing::Check(const std::function<bool()> &stop)
{
    while (CheckBatch(stop)) {
    }
}

bool ThumbListing::CheckBatch(const std::function<bool()> &stop)
{
    const std::size_t count = names_.size();
    const std::size_t first = taken_.fetch_add(Batch);
    if (first >= count)
        return false;
    const std::size_t end = std::min(first + Batch, count);
    for (std::size_t i = first; i < end && !stop(); ++i)
        images_[i] = TakesFirstBytes(names_[i]) ? 1 : 0;
    // Release: the readers of the leading images and the waiter read the marks made above.
    batchDone_[first / Batch].store(true, std::memory_order_release);
    if (done_.fetch_add(end - first, std::memory_order_acq_rel) + (end - first) == count)
        done_.notify_all();
    return true;
}

void ThumbListing::WaitChecked() const
{
    for (std::size_t done = done_.load(std::memory_order_acquire); done < names_.size();
         done = done_.load(std::memory_order_acquire))
        done_.wait(done, std::memory_order_acquire);
}

std::vector<std::string> ThumbListing::Images() const
{
    return Leading(names_.size()).value_or(std::vector<std::string>());
}

std::optional<std::vector<std::string>> ThumbListing::Leading(std::size_t count) const
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < names_.size() && paths.size() < count; ++i) {
        if (i % Batch == 0 && !batchDone_[i / Batch].load(std::memory_order_acquire))
            return std::nullopt;
        if (images_[i])
            paths.push_back(base_ + names_[i]);
    }
    return paths;
}
