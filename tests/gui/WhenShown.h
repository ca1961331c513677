// Acting on a popup or modal window that the test opens next, in a modal loop
// of its own: once find gives it, act runs on it. A busy machine can show it
// late, so a missing one is looked for again rather than taken as never shown.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

inline void WhenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act)
{
    QTimer::singleShot(20, [find, act] {
        if (QWidget *shown = find())
            act(shown);
        else
            WhenShown(find, act);
    });
}
