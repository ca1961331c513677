// Reads a screen-cast stream from PipeWire on a thread of its own and keeps
// its latest picture and pointer position in a ScreenFrame.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "magnifier/PipeWireThread.h"
#include "magnifier/ScreenFrame.h"

struct spa_pod;

class PipeWireStream
{
public:
    // The two calls, if given, run on the stream's thread and must not wait:
    // after the first picture, and when the stream breaks.
    explicit PipeWireStream(std::shared_ptr<ScreenFrame> frame, std::function<void()> firstPicture = {},
                            std::function<void()> broken = {});
    // Stops the thread and waits for it: a moment, as it never blocks.
    ~PipeWireStream() = default;
    PipeWireStream(const PipeWireStream &) = delete;
    PipeWireStream &operator=(const PipeWireStream &) = delete;

    // Connects through the remote fd (taken over; -1 for the user's own
    // daemon) to the node and starts reading. False when PipeWire cannot be had.
    bool Start(int fd, std::uint32_t node);
    // The stream broke or its daemon went away.
    bool Failed() const { return failed_; }

private:
    static void OnStateChanged(void *self, int old, int state, const char *error);
    static void OnParamChanged(void *self, std::uint32_t id, const spa_pod *param);
    static void OnProcess(void *self);
    void TakePicture(const struct spa_buffer &buffer);

    void Break();

    std::shared_ptr<ScreenFrame> frame_;
    std::function<void()> firstPicture_, broken_;
    std::atomic<bool> failed_{false};
    // PipeWire may negotiate on its loop's thread and process on another.
    std::atomic<std::uint32_t> format_{0};
    std::atomic<int> width_{0}, height_{0};
    std::atomic<bool> havePicture_{false};
    PipeWireThread pipewire_{"tarvel-screen"};  // last: its thread stops first
};
