// A screen-cast of the test's own on a real PipeWire daemon: a picture of
// FakeScreen::Pattern, sent as BGRx or RGBx, with the pointer as cursor
// metadata that the test moves.
#pragma once

#include <atomic>
#include <cstdint>

#include "magnifier/PipeWireThread.h"

struct spa_buffer;
struct spa_pod;

class PipeWireProducer
{
public:
    // Connects to the daemon of PIPEWIRE_RUNTIME_DIR / XDG_RUNTIME_DIR.
    PipeWireProducer(int width, int height, bool rgbOrder = false);

    // The stream's node once it is ready, 0 if it is not within seconds.
    std::uint32_t WaitForNode(int ms);
    void MoveCursor(int x, int y)
    {
        x_ = x;
        y_ = y;
    }
    // Buffers sent so far.
    int Sent() const { return sent_; }

private:
    static void OnProcess(void *self);
    static void OnParamChanged(void *self, std::uint32_t id, const spa_pod *param);
    void Fill(spa_buffer &buffer);

    const int width_, height_;
    const bool rgbOrder_;
    std::atomic<int> x_{0}, y_{0}, sent_{0};
    PipeWireThread pipewire_{"test-producer"};  // last: its thread stops first
};
