// Acting on a popup or modal window that the test opens next, in a modal loop
// of its own: once find gives it, act runs on it. A busy machine can show it
// late, so a missing one is looked for again rather than taken as never shown;
// after a minute the search ends as a failure, so that a window that never
// came cannot be acted on by a later test.
#pragma once

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

inline void WhenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int triesLeft = 3000)
{
    QTimer::singleShot(20, [find, act, triesLeft] {
        if (QWidget *shown = find())
            act(shown);
        else if (triesLeft > 1)
            WhenShown(find, act, triesLeft - 1);
        else
            ADD_FAILURE() << "the awaited window was not shown within a minute";
    });
}
