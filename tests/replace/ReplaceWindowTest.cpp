// The replacement as the user runs it from page "Text Search/Replace": the
// controls, the start button, the questions and messages, closing the window.
#include "app/BoxAnswers.h"
#include "app/TarvelFixture.h"

#include "core/TempDir.h"
#include "gui/ChosenPath.h"
#include "replace/GSearchReplace.h"
#include "replace/Tmpfs.h"

#include "zul/core/GThread.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// One message box as it was shown. Comparing all three fields lets a test check the wording, the
// order and the progress at that moment in one vector comparison.
struct Box
{
    std::string title, text, status;  // status: the page's status label while it was up
    bool operator==(const Box &) const = default;
};

// Lets a failed comparison print readable boxes instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Box &box)
{
    return out << "{" << box.title << " | " << box.text << " | " << box.status << "}";
}

// Drives the real window from the test's own thread. Boxes are answered by answerer while the
// event loop runs and are kept in boxes, so a test sets up files and controls, calls Run and then
// looks at the boxes, the status and the disk.
class ReplaceWindowTest : public TarvelFixture
{
protected:
    void SetUp() override
    {
        TarvelFixture::SetUp();
        window = Open();
        window->Tabs->Value(PAGE_REPLACE);  // its controls are made when first shown
        page = window->Replace->Page;
        ASSERT_NE(page, nullptr);
        page->SetCtrlName(IDC_REPLACE_FOLDER, files.Path().c_str());
        // Started last because its callback reads the status through page, which has to be set
        // before the first box comes up.
        answerer.Start();
    }

    void TearDown() override
    {
        answerer.Stop();
        TarvelFixture::TearDown();
    }

    // Leaves the folder and the backup box as they are, so a test that depends on either sets it
    // itself.
    void Fill(const char *find, const char *replace, const char *masks = "*.txt")
    {
        page->SetCtrlName(IDC_REPLACE_FIND, find);
        page->SetCtrlName(IDC_REPLACE_WITH, replace);
        page->SetCtrlName(IDC_REPLACE_MASKS, masks);
    }

    // Null when the control is missing or is not a push button; Run checks this once before it
    // presses.
    QPushButton *StartButton()
    {
        GView *start = page->FindControl(IDC_REPLACE_START);
        return start ? qobject_cast<QPushButton *>(start->Handle()) : nullptr;
    }

    // Presses start as the user does and waits for the run to end.
    void Run()
    {
        ASSERT_NE(StartButton(), nullptr);
        // click() runs the connected handlers before it returns, so the next line sees the label
        // as the handler left it, before the event loop has run again.
        StartButton()->click();
        EXPECT_EQ(StartButton()->text().toStdString(), "S&top") << "changed before the press returns";
        WaitForTheRun();
        EXPECT_EQ(StartButton()->text().toStdString(), "S&tart");
        EXPECT_TRUE(page->GetCtrlEnabled(IDC_REPLACE_START));
    }

    // The loop must keep turning while the run works, since its questions and its progress are
    // shown by this thread; a plain blocking wait would leave a question unanswered. After 60
    // seconds the assertion fails instead of the test hanging.
    void WaitForTheRun()
    {
        QElapsedTimer timer;
        timer.start();
        while (!(window->Replace->Worker && window->Replace->Worker->IsExited()) && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(window->Replace->Worker && window->Replace->Worker->IsExited());
        // Handles what was still queued when the worker exited, so that the callers see the final
        // status and button label.
        ProcessEvents();
    }

    // A status control without a name reads as "?", which equals no status a test expects.
    std::string Status() { return page->GetCtrlName(IDC_REPLACE_STATUS).value_or("?"); }

    // Presses start and runs the loop until the run works on its files.
    void StartUntilTheFirstFile()
    {
        StartButton()->click();
        QElapsedTimer timer;
        timer.start();
        // Progress reads like "0 of 5 (0%)", so " of " first appears when the files have been
        // listed and the run has turned to them.
        while (Status().find(" of ") == std::string::npos && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Waits for runs that their window released to end on their own.
    static bool ReleasedRunsEnded() { return GThread::WaitForAllBodies(60000); }
    // Takes the wait as a function because its two callers differ only there: one waits for the
    // worker threads to end, the other only for the writes.
    void CloseDuringARunAndWait(const std::function<bool()> &writesEnded);

    Tarvel *window = nullptr;
    GTabPage *page = nullptr;
    TempDir files;
    std::vector<Box> boxes;
    // Declared after boxes, which its callback fills, so it is destroyed before them.
    BoxAnswers answerer{[this](const QMessageBox &box) {
        boxes.push_back({box.windowTitle().toStdString(), box.text().toStdString(), Status()});
    }};
};

const char *const Title = "Text Search/Replace";

TEST_F(ReplaceWindowTest, ReplacesInEveryMatchingFileWithBackups)
{
    files.Write("a.cpp", "old\n");
    files.Write("sub/b.h", "old old\n");
    files.Write("sub/c.txt", "(old)\n");
    files.Write("d.md", "old\n");
    // Semicolons and commas both separate masks and may be mixed in one list.
    Fill("old", "new", "*.cpp;*.h,*.txt");
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 1);
    Run();
    EXPECT_TRUE(boxes.empty());
    // One replacement in a.cpp, two in sub/b.h and one in sub/c.txt make 4 in 3 files; d.md fits
    // no mask and does not count.
    EXPECT_EQ(Status(), "Done: 3 files changed, 4 replacements.");
    EXPECT_EQ(TempDir::Contents(files / "a.cpp"), "new\n");
    EXPECT_EQ(TempDir::Contents(files / "sub/b.h"), "new new\n");
    EXPECT_EQ(TempDir::Contents(files / "sub/c.txt"), "(new)\n");
    EXPECT_EQ(TempDir::Contents(files / "d.md"), "old\n");
    // The suffix is added to the full name, giving b.h.bak, and the backup holds the text from
    // before the run.
    EXPECT_EQ(TempDir::Contents(files / "sub/b.h.bak"), "old old\n");
}

TEST_F(ReplaceWindowTest, MessagesEndTheRun)
{
    files.Write("a.txt", "x");
    struct MessageCase
    {
        // A null folder means the test's own folder; an empty string could not stand for that, as
        // an empty folder is one of the cases.
        const char *find, *replace, *masks, *folder;
        const char *text;
        const char *status;
    };
    const char *const missing = "Please fill out all the parameters for the search/replace.";
    const char *const none = "No files matched the criteria.";
    const char *const nothingDone = "Done: 0 files changed, 0 replacements.";
    // A missing parameter leaves the status at "Idle", while a run that finds no files ends with
    // totals of zero. An empty replacement counts as missing, and so do masks made only of
    // separators and spaces. A folder that does not exist is reported like one without matches.
    const MessageCase cases[] = {
        {"", "new", "*.txt", nullptr, missing, "Idle"},
        {"old", "", "*.txt", nullptr, missing, "Idle"},
        {"old", "new", " ;, ", nullptr, missing, "Idle"},
        {"old", "new", "*.txt", "", missing, "Idle"},
        {"old", "new", "*.none", nullptr, none, nothingDone},
        {"old", "new", "*.txt", "/no/such/folder", none, nothingDone},
    };
    for (const MessageCase &c : cases) {
        boxes.clear();
        Fill(c.find, c.replace, c.masks);
        page->SetCtrlName(IDC_REPLACE_FOLDER, c.folder ? c.folder : files.Path().c_str());
        // The first case has no earlier worker to be mistaken for its own, so Run also shows that
        // a worker starts and exits when a parameter is missing.
        Run();
        EXPECT_EQ(boxes.size(), 1u);
        // The size check above does not end the test, so an empty list must not be indexed.
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].title, Title);
            EXPECT_EQ(boxes[0].text, c.text);
        }
        EXPECT_EQ(Status(), c.status);
    }
}

// Backups that cannot be written (a folder sits where each should go):
// Yes goes on with the next file, No ends the run.
TEST_F(ReplaceWindowTest, KeepGoingQuestionsAnsweredYesAndNo)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
        files.Write(name, "old");
        // A folder under the backup's name makes writing that backup fail whoever runs the test,
        // which permission bits would not do for root.
        fs::create_directory(files / (std::string(name) + ".bak"));
    }
    Fill("old", "new");
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 1);
    // Used up in order, one for each box: Yes for 1.txt, No for 2.txt.
    answerer.Answers = {QMessageBox::Yes, QMessageBox::No};
    Run();
    auto question = [&](const char *name, const char *status) {
        return Box{Title, "Couldn't write the backup '" + (files / name) + ".bak'. Keep going?", status};
    };
    // The status counts the files finished before the one asked about. 1.txt is asked about at 0
    // of 5; having been passed over it still counts as finished, so 2.txt is asked about at 1 of
    // 5, or 20%.
    EXPECT_EQ(boxes, (std::vector<Box>{question("1.txt", "0 of 5 (0%)"), question("2.txt", "1 of 5 (20%)")}));
    // The file answered with No is counted as passed over too, hence 2; the files after it were
    // not reached and are not counted.
    EXPECT_EQ(Status(), "Done: 0 files changed, 0 replacements. Passed over: 2 files that could not be changed.");
    for (const char *name : {"1.txt", "2.txt", "3.txt"})
        EXPECT_EQ(TempDir::Contents(files / name), "old") << name;
}

TEST_F(ReplaceWindowTest, ProgressOfTheLastOfFiveFiles)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"})
        files.Write(name, "old");
    // Only the last file fails, so the one question comes when four files are finished: 4 of 5 is
    // 80%.
    fs::create_directory(files / "5.txt.bak");
    Fill("old", "new");
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 1);
    answerer.Answers = {QMessageBox::Yes};
    Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].status, "4 of 5 (80%)");
    EXPECT_EQ(TempDir::Contents(files / "4.txt"), "new");
    EXPECT_EQ(TempDir::Contents(files / "5.txt"), "old");
}

TEST_F(ReplaceWindowTest, ReadOnlyFileIsAskedAbout)
{
    Tmpfs disk("size=64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::ofstream(disk / "a.txt") << "nothing to replace";
    std::ofstream(disk / "b.txt") << "old";
    // The files have to be written before this, as nothing can be created on the disk afterwards.
    ASSERT_TRUE(disk.ReadOnly());
    page->SetCtrlName(IDC_REPLACE_FOLDER, disk.Path().c_str());
    Fill("old", "new");
    for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        boxes.clear();
        answerer.Answers = {answer};
        Run();
        std::vector<std::string> texts;
        for (const Box &box : boxes)
            texts.push_back(box.text);
        // a.txt holds nothing to replace and is asked about all the same, since the run opens a
        // file for writing before it knows whether the text occurs in it.
        std::string text = "Couldn't open '" + (disk / "a.txt") + "' with read/write access. Keep going?";
        std::string second = "Couldn't open '" + (disk / "b.txt") + "' with read/write access. Keep going?";
        // Yes leads on to the same question for b.txt; No ends the run, so only a.txt is named.
        // Neither round changes the disk, so both start from the same files.
        if (answer == QMessageBox::Yes)
            EXPECT_EQ(texts, (std::vector<std::string>{text, second}));
        else
            EXPECT_EQ(texts, (std::vector<std::string>{text}));
    }
}

TEST_F(ReplaceWindowTest, FailedWriteNamesTheFileAndEndsTheRun)
{
    Tmpfs disk("size=128k");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string old(20000, 'x');
    old += " old";
    std::ofstream(disk / "a.txt") << old;
    std::ofstream(disk / "b.txt") << old;
    // Takes up the space that is left, so there is no room for a new copy of a.txt beside the old
    // one.
    disk.Fill();
    page->SetCtrlName(IDC_REPLACE_FOLDER, disk.Path().c_str());
    // With backups on, the full disk would be met while writing the backup, which has a different
    // message.
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 0);
    Fill("old", "new");
    Run();
    ASSERT_EQ(boxes.size(), 1u);
    // A full disk is reported without a choice to go on: there is one box, and b.txt is neither
    // tried nor counted in the status.
    EXPECT_EQ(boxes[0].text, "Couldn't write '" + (disk / "a.txt") + "': No space left on device.\nThe file is unchanged.");
    EXPECT_EQ(TempDir::Contents(disk / "a.txt"), old);
    EXPECT_EQ(TempDir::Contents(disk / "b.txt"), old);
    EXPECT_EQ(Status(), "Done: 0 files changed, 0 replacements. Passed over: 1 file that could not be changed.");
}

TEST_F(ReplaceWindowTest, ZeroByteFilesAreCountedInTheStatus)
{
    // The length is given because a string made from the literal alone would end at the zero byte.
    files.Write("a.txt", std::string("old\0old", 7));
    // The word "old" in UTF-16 with its byte order mark. Every second byte of the letters is zero,
    // so the file is passed over as a whole and not decoded.
    files.Write("b.txt", std::string("\xff\xfeo\0l\0d\0", 8));
    files.Write("c.txt", "old");
    Fill("old", "new");
    Run();
    EXPECT_EQ(Status(), "Done: 1 file changed, 1 replacement. Passed over: 2 files holding a zero byte.");
    EXPECT_EQ(TempDir::Contents(files / "a.txt"), std::string("old\0old", 7));
    EXPECT_EQ(TempDir::Contents(files / "c.txt"), "new");
}

TEST_F(ReplaceWindowTest, SecondPressStopsTheRunAfterItsFile)
{
    const std::string old = std::string(200000, 'x') + " old";
    // Enough data that the second press should come while files are still waiting.
    for (int i = 0; i < 200; ++i)
        files.Write("f" + std::to_string(i) + ".txt", old);
    Fill("old", "new");
    StartUntilTheFirstFile();
    GThread *first = window->Replace->Worker.get();
    StartButton()->click();
    // The press that stops must not replace the worker: the same object has to be there
    // afterwards, and not null.
    EXPECT_TRUE(window->Replace->Worker.get() == first && first) << "no second run";
    EXPECT_FALSE(page->GetCtrlEnabled(IDC_REPLACE_START)) << "until the run has stopped";
    WaitForTheRun();
    EXPECT_EQ(Status().rfind("Stopped: ", 0), 0u) << Status();
    EXPECT_EQ(StartButton()->text().toStdString(), "S&tart");
    int changed = 0;
    for (int i = 0; i < 200; ++i) {
        std::string content = TempDir::Contents(files / ("f" + std::to_string(i) + ".txt"));
        // Stopping takes effect between files, so each one is wholly old or wholly new, never a
        // mixture.
        EXPECT_TRUE(content == old || content == std::string(200000, 'x') + " new");
        changed += content != old;
    }
    // At least one file left old is the proof that the press cut the run short.
    EXPECT_LT(changed, 200);
}

// A tree that holds links out of it and a FIFO named like a text file: the
// run neither writes through the links nor blocks, and says what it passed
// over. Names holding markup or bytes that are no UTF-8 are files like others.
TEST_F(ReplaceWindowTest, LinksAndSpecialFilesArePassedOverAndCounted)
{
    TempDir outside;
    outside.Write("bashrc.txt", "old");
    files.Write("a.txt", "old");
    files.Write("<b>bold</b>.txt", "old");
    // A lone 0xE9 byte is not valid UTF-8. The name has to pass through listing, opening and
    // renaming byte for byte, or the file would not be found again.
    files.Write("latin-\xe9.txt", "old");
    fs::create_symlink(outside / "bashrc.txt", files / "config.txt");
    ASSERT_EQ(::mkfifo((files / "fifo.txt").c_str(), 0666), 0);
    Fill("old", "new");
    Run();
    EXPECT_TRUE(boxes.empty());
    // The link and the FIFO are counted apart from each other, and neither raises a question.
    EXPECT_EQ(Status(), "Done: 3 files changed, 3 replacements. Passed over: 1 link, 1 special file.");
    EXPECT_EQ(TempDir::Contents(outside / "bashrc.txt"), "old");
    for (const char *name : {"a.txt", "<b>bold</b>.txt", "latin-\xe9.txt"})
        EXPECT_EQ(TempDir::Contents(files / name), "new") << name;
}

// Closes the window while a run writes 200 files, then waits for the writes
// as given: every file is then whole, old or new, and the run stopped early.
void ReplaceWindowTest::CloseDuringARunAndWait(const std::function<bool()> &writesEnded)
{
    const std::string old = std::string(200000, 'x') + " old";
    const std::string replaced = std::string(200000, 'x') + " new";
    for (int i = 0; i < 200; ++i)
        files.Write("f" + std::to_string(i) + ".txt", old);
    Fill("old", "new");
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 0);
    StartUntilTheFirstFile();
    // The window goes at once; the run finishes the file it is writing on its own.
    Close();
    // The page went with the window, so from here on only the folder's content can tell what the
    // run did.
    ASSERT_TRUE(writesEnded());
    int changed = 0;
    for (const auto &entry : fs::directory_iterator(files.Path())) {
        std::string name = entry.path().filename().string();
        // The longest name written is f199.txt with 8 characters; a temporary or backup file left
        // behind would not fit this pattern.
        EXPECT_TRUE(name.size() < 10 && name.rfind("f", 0) == 0 && name.ends_with(".txt")) << name;
        std::string content = TempDir::Contents(entry.path().string());
        EXPECT_TRUE(content == old || content == replaced) << entry.path();
        changed += content == replaced;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(files.Path()), fs::directory_iterator()), 200)
        << "no temporary file is left";
    EXPECT_LT(changed, 200) << "the run stopped early";
}

TEST_F(ReplaceWindowTest, ClosingTheWindowDuringARunLeavesNoFileHalfWritten)
{
    CloseDuringARunAndWait(ReleasedRunsEnded);
}

// As the end of the process does: the run may still be going, but no file is
// being written and none will be.
TEST_F(ReplaceWindowTest, EndingTheProcessWaitsForTheFileBeingWritten)
{
    // WaitForWrites returns nothing, so the function reports success itself. The checks on the
    // folder follow at once, while the worker thread may not have ended yet.
    CloseDuringARunAndWait([] {
        GSearchReplace::WaitForWrites();
        return true;
    });
}

// The run's question is queued when the window is closed: the window goes
// under the question's box, and the run ends without an answer.
TEST_F(ReplaceWindowTest, ClosingTheWindowWithAQuestionQueued)
{
    for (const char *name : {"1.txt", "2.txt"}) {
        files.Write(name, "old");
        fs::create_directory(files / (std::string(name) + ".bak"));
    }
    Fill("old", "new");
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 1);
    StartUntilTheFirstFile();
    // Not running the loop: the run asks about the first file and waits.
    QThread::msleep(300);
    Close();
    // A run still waiting for its answer would never end by itself, so this fails after 60 seconds
    // if closing the window does not release it.
    ASSERT_TRUE(ReleasedRunsEnded());
    // The unanswered question must not be taken as a Yes that goes on to change the next file.
    EXPECT_EQ(TempDir::Contents(files / "2.txt"), "old");
}

TEST_F(ReplaceWindowTest, BrowseFillsTheFolder)
{
    files.Write("sub/a.txt");
    std::string chosen = files / "sub";
    // Holds the path that the folder dialog would give, and so has to exist before the browse
    // button's notification is sent and until it returns.
    ChosenPath answer(chosen);
    window->OnNotify(page->FindControl(IDC_REPLACE_BROWSE), 0);
    EXPECT_EQ(page->GetCtrlName(IDC_REPLACE_FOLDER), chosen);
}

}  // namespace
