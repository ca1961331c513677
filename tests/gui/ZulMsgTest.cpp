// Message boxes, also from a worker, and a worker stopped while it waits for one.
#include <atomic>
#include <string>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "gui/FifoTrap.h"
#include "gui/WhenShown.h"

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/ZulMsg.h"

namespace
{
// Presses a button of the message box once it is up; a worker's box may take
// a while to come.
void AnswerWhenUp(QMessageBox::StandardButton button)
{
    // The timer is on the heap because this function returns before the box exists; it then lives
    // until it has found one.
    auto *look = new QTimer;
    QObject::connect(look, &QTimer::timeout, [look, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so that no further tick presses a button. The timer is inside
        // its own signal here, hence deleteLater rather than delete.
        look->stop();
        look->deleteLater();
        box->button(button)->click();
    });
    look->start(5);
}

class Asker : public GThread
{
public:
    // Written by the worker and read by the test's thread, hence atomic. It stays -1 until ZulMsg
    // has returned in Main.
    std::atomic<int> answer{-1};
    // The thread has to end here, while answer still exists; the base class destructor runs after
    // the members of this class are gone.
    ~Asker() override { Terminate(); }

protected:
    int Main() override
    {
        answer = ZulMsg(nullptr, "Replace in %i files?", "Replace", MB_YESNO, 3);
        return 0;
    }
};
}  // namespace

TEST(ZulMsg, OkBoxShowsTheFormattedText)
{
    TestApp();
    QString text;
    // Set up before ZulMsg, which does not return until the box is answered. The cast inside holds
    // because find gives nothing but a QMessageBox.
    WhenShown([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
              [&text](QWidget *shown) {
                  auto *box = static_cast<QMessageBox *>(shown);
                  // Copied before the click, since the click ends the box.
                  text = box->text();
                  box->button(QMessageBox::Ok)->click();
              });
    // %02i pads to two digits, so 1 and 50 give v1.50.
    EXPECT_EQ(ZulMsg(nullptr, "%s, v%i.%02i", "About", MB_OK, "Tarvel", 1, 50), IDOK);
    EXPECT_EQ(text, "Tarvel, v1.50");
}

// Texts carry file names, which may hold markup: none of it is acted on, and
// an image it names is never read.
TEST(ZulMsg, TextsAreShownAsPlainText)
{
    TestApp();
    FifoTrap fifo;
    ASSERT_TRUE(fifo.Made());
    for (const std::string &name : {std::string("<b>bold</b>.h"), "<img src=\"" + fifo.Path() + "\">.h"})
    {
        // Starts as AutoText, the mode in which Qt guesses whether a text is markup, so a box that
        // leaves the format alone fails the check below.
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        WhenShown([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
                  [&](QWidget *shown) {
                      auto *box = static_cast<QMessageBox *>(shown);
                      format = box->textFormat();
                      text = box->text();
                      box->button(QMessageBox::Ok)->click();
                  });
        EXPECT_EQ(ZulMsg(nullptr, "Couldn't write '%s'.", "Replace", MB_OK, name.c_str()), IDOK);
        EXPECT_EQ(format, Qt::PlainText) << name;
        EXPECT_EQ(text.toStdString(), "Couldn't write '" + name + "'.");
    }
    // Looked at after both boxes have closed, so it covers the whole time they were shown.
    EXPECT_FALSE(fifo.Opened()) << "the box read the file its text names";
}

TEST(ZulMsg, YesNoFromAWorker)
{
    TestApp();
    for (auto [button, expected] : {std::pair(QMessageBox::Yes, IDYES), std::pair(QMessageBox::No, IDNO)})
    {
        // A new Asker for each button, so that answer starts at -1 again and cannot carry over
        // from the round before.
        Asker asker;
        AnswerWhenUp(button);
        asker.Run(true);
        // The box runs on this thread while the worker waits for its answer. Blocking here instead
        // of handling events would leave both waiting for each other.
        while (!asker.IsExited())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(asker.answer, expected);
    }
}

TEST(ZulMsg, WorkerStoppedWhileTheBoxIsOpenGetsNoYes)
{
    TestApp();
    Asker asker;
    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *open = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!open || stopped)
            return;
        // Set before Terminate and the click, so that a tick arriving while either of them handles
        // events does nothing.
        stopped = true;
        // Stopped from inside the box's own loop: must not hang.
        EXPECT_TRUE(asker.Terminate(10000));
        // Yes is pressed after the worker has been stopped, so this answer comes too late for it.
        open->button(QMessageBox::Yes)->click();
    });
    watch.start(5);
    asker.Run(true);
    for (int i = 0; i < 400 && !stopped; ++i)
        PumpEvents(5);
    // The lambda refers to locals of this test; no tick may follow once the checks begin.
    watch.stop();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(asker.IsExited());
    // 0 is neither the initial -1 nor IDYES: ZulMsg did return in the worker, but without an
    // answer.
    EXPECT_EQ(asker.answer, 0);
}
