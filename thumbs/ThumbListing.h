// The image files of one folder, in the order the view shows them: every
// entry but folders whose name and first bytes an image filter takes, sorted
// by name ignoring case. Listing and sorting the names is quick and done on
// construction; checking the first bytes opens every file, a few system calls
// each, so any number of threads share that work a batch of files at a time.
//
// A file is opened relative to the folder's descriptor, never blocking and
// only when it is a regular file, and its access time is left alone where
// the system allows; an entry that is a symbolic link is followed by its
// path, as it always was (the user put it there), with the same care.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zul/core/FileAccess.h"

class ThumbListing
{
public:
    // Lists folder; an unreadable folder has no files.
    explicit ThumbListing(const std::string &folder);

    // Checks the first bytes of the files no thread has taken yet, a batch at
    // a time, until none is left. Batches taken once stop() says so are
    // passed over (their files count as no images). Any number of threads.
    void Check(const std::function<bool()> &stop);
    // Checks the next batch no thread has taken; false when none was left.
    bool CheckBatch(const std::function<bool()> &stop);
    // Waits until every batch is checked or passed over, whichever threads
    // took them.
    void WaitChecked() const;
    // The full paths of the files whose first bytes a filter takes, in order;
    // after WaitChecked.
    std::vector<std::string> Images() const;
    // The full paths of the first count images once the files up to the
    // last of them are checked, or all images once every file is checked and
    // there are fewer; none before that. Any thread, while others check on.
    std::optional<std::vector<std::string>> Leading(std::size_t count) const;

private:
    static constexpr std::size_t Batch = 64;

    // A descriptor of the file name for reading its first bytes, or -1.
    int OpenToPeek(const std::string &name);
    bool TakesFirstBytes(const std::string &name);

    std::string base_;  // the folder, ending in '/'
    UniqueFd folder_;
    std::vector<std::string> names_;
    std::vector<std::uint8_t> images_;  // per name: 1 when a filter takes it
    std::vector<std::atomic<bool>> batchDone_;  // per batch: its marks are made
    std::atomic<std::size_t> taken_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> keepAccessTime_{true};  // false once the system refused
};
