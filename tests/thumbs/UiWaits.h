// Waiting on the user interface in tests: for a condition, and for a popup or
// modal window to act on.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "gui/WhenShown.h"

#include <chrono>
#include <functional>
#include <thread>

// Handles user interface events until done() or about ms milliseconds passed.
inline bool WaitUntil(const std::function<bool()> &done, int ms = 180000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
