// Acting on a popup or modal window that the test opens next, in a modal loop
// of its own: once find gives it, act runs on it. A busy machine can show it
// late, so a missing one is looked for again rather than taken as never shown.
// No wait is without bound: a window that was not shown within GiveUpMs, or
// that act left open for as long, fails the test and is closed, so that the
// modal loop waiting on it returns and the test ends in seconds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace when_shown
{
constexpr int StepMs = 20;
constexpr int GiveUpMs = 20000;

// Closes a window the way that also ends a modal loop on it.
inline void CloseWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->done(QDialog::Rejected);
    else if (window)
        window->close();
}

inline void CloseModalAndPopup()
{
    CloseWindow(QApplication::activePopupWidget());
    CloseWindow(QApplication::activeModalWidget());
}

// Checks that the window act was given closes; if it stays, fails and closes it.
inline void ExpectClosed(QPointer<QWidget> window, int triesLeft)
{
    QTimer::singleShot(StepMs, [window, triesLeft] {
        if (!window || !window->isVisible())
            return;
        if (triesLeft > 1)
            return ExpectClosed(window, triesLeft - 1);
        ADD_FAILURE() << "the window acted on was still open after " << GiveUpMs << " ms";
        CloseWindow(window);
    });
}
}  // namespace when_shown

inline void WhenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act,
                      int triesLeft = when_shown::GiveUpMs / when_shown::StepMs)
{
    QTimer::singleShot(when_shown::StepMs, [find, act, triesLeft] {
        if (QWidget *shown = find())
        {
            QPointer<QWidget> watched(shown);
            act(shown);
            when_shown::ExpectClosed(watched, when_shown::GiveUpMs / when_shown::StepMs);
        }
        else if (triesLeft > 1)
            WhenShown(find, act, triesLeft - 1);
        else
        {
            ADD_FAILURE() << "the awaited window was not shown within " << when_shown::GiveUpMs << " ms";
            when_shown::CloseModalAndPopup();
        }
    });
}
