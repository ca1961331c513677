// Page "File Search" as a user works it: a server added through "Servers..."
// is kept and searched. In a network of its own, as the page's search also
// discovers servers.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/Tarvel.h"
#include "core/TempDir.h"
#include "search/SambaServer.h"
#include "search/SearchTestApp.h"
#include "search/ServersDialog.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

namespace
{

// Goes through the window's own controls: the dialog stores the address, the settings are read
// back, and a network search then has to find the server's one file.
TEST(ServersControl, AServerAddedThroughTheControlIsKeptAndSearched)
{
    if (!std::getenv("TARVEL_LAN"))
        GTEST_SKIP() << "needs a network namespace of its own (run as root through lan-namespace.sh)";
    if (SambaServer::Program().empty())
        GTEST_SKIP() << "Samba's smbd is not installed (package samba)";
    // The application must exist before the first widget is made.
    TestApp();
    SambaServer server;
    server.Write("named-hit.txt");
    ASSERT_TRUE(server.Start()) << server.Error();
    TempDir dir;
    // The window gets a file in a temporary folder, so the test starts with nothing kept from
    // earlier runs.
    auto *window = new Tarvel(dir / "tarvel.r");
    window->Tabs->Value(PAGE_FILE_SEARCH);
    PumpEvents(0);
    bool edited = false;
    // The dialog is modal: it is filled in from the event loop it runs.
    QTimer::singleShot(0, [&] {
        // Runs inside the click further down, which returns only once the dialog is closed. That
        // is why the timer is set before the click. When another dialog or none is active, edited
        // stays false and the test stops there.
        auto *dialog = dynamic_cast<ServersDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->Entry()->setText(QString::fromStdString(server.Address()));
        dialog->AddButton()->click();
        dialog->accept();
        edited = true;
    });
    qobject_cast<QAbstractButton *>(window->FindControl(IDC_SEARCH_SERVERS)->Handle())->click();
    ASSERT_TRUE(edited);
    std::string kept;
    EXPECT_TRUE(window->Settings.Get(SearchServersKey, kept));
    // Servers are kept as text with a line break after each address, the last one included.
    EXPECT_EQ(kept, server.Address() + "\n");

    // With the local search off, files on this machine cannot add rows, so exactly one result is
    // expected.
    window->SetCtrlValue(IDC_SEARCH_LOCAL, 0);
    window->SetCtrlValue(IDC_SEARCH_NETWORK, 1);
    window->SetCtrlName(IDC_SEARCH_PATTERN, "*hit*");
    qobject_cast<QAbstractButton *>(window->FindControl(IDC_SEARCH_START)->Handle())->click();
    // The search runs on its own thread. Pumping events lets its results and status reach the
    // page.
    ASSERT_TRUE(PumpUntil([&] { return window->Search->Status->Name() == "Finished"; }))
        << window->Search->Status->Name();
    ASSERT_EQ(window->Search->Results->Length(), 1);
    EXPECT_EQ(window->Search->Results->ItemAt(0)->GetTextCopy(1), server.Address() + "/pub");

    QPointer<QWidget> handle = window->Handle();
    handle->close();
    PumpEvents(0);
    // The search threads must have ended before the server and the temporary folder go out of
    // scope.
    EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; }));
}

}  // namespace
