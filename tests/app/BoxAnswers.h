// Answers the message boxes of a test's window as they come up, with the next
// of Answers (Ok once none is left, No where Ok is not offered), after showing
// each box to the test.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>

class BoxAnswers
{
public:
    explicit BoxAnswers(std::function<void(const QMessageBox &)> seen) : seen_(std::move(seen))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerOne(); });
    }
    void Start() { poll_.start(10); }
    void Stop() { poll_.stop(); }

    std::deque<QMessageBox::StandardButton> Answers;

private:
    void AnswerOne()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen_(*box);
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (!Answers.empty()) {
            answer = Answers.front();
            Answers.pop_front();
        }
        QAbstractButton *button = box->button(answer);
        if (!button)
            button = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::No);
        if (button)
            button->click();
        else
            box->reject();
    }

    std::function<void(const QMessageBox &)> seen_;
    QTimer poll_;
};
