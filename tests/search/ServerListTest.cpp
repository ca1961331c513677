// The servers the user names and the network search finds: their addresses,
// one walk a server, and the list editor behind "Servers...".
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "search/SearchTestApp.h"
#include "search/ServerList.h"
#include "search/ServersDialog.h"

namespace
{

TEST(ServerList, AddressesAsTheUserWritesThem)
{
    const std::pair<std::string, std::string> cases[] = {
        {"nas", "smb://nas"},
        {"smb://nas", "smb://nas"},
        {"smb://nas/", "smb://nas"},
        {"smb://nas:445", "smb://nas"},
        {"nas:4455", "smb://nas:4455"},
        {"smb://[fe80::1]:445", "smb://[fe80::1]"},
        {"smb://[fe80::1]:139", "smb://[fe80::1]:139"},
        {"", ""},
        {"smb://", ""},
        {"smb://nas/share", ""},
        {"two words", ""},
    };
    for (const auto &[text, url] : cases)
        EXPECT_EQ(ServerUrl(text), url) << text;
}

TEST(ServerList, AServerFoundSeveralWaysIsTakenOnce)
{
    ServerList servers;
    EXPECT_TRUE(servers.Add("smb://192.168.1.5", {"nas.local"}));  // DNS-SD: address and host name
    EXPECT_FALSE(servers.Add("smb://192.168.1.5:445"));             // WS-Discovery
    EXPECT_FALSE(servers.Add("smb://NAS"));                         // the browse list
    EXPECT_FALSE(servers.Add("nas.local"));                         // named by the user
    EXPECT_TRUE(servers.Add("smb://192.168.1.5:4455"));             // another server on the same host
    EXPECT_TRUE(servers.Add("smb://nas2"));
    EXPECT_FALSE(servers.Add("not a server"));
}

TEST(ServersDialog, AddsValidServersOnceAndRemovesTheSelected)
{
    TestApp();
    ServersDialog dialog(nullptr, {"smb://nas", "smb://printer-host"});
    dialog.Entry()->setText("  Files:4455 ");
    dialog.AddButton()->click();
    dialog.Entry()->setText("smb://nas/share");  // a share, not a server
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    dialog.Entry()->setText("NAS");  // there already
    dialog.AddButton()->click();
    dialog.List()->setCurrentRow(1);
    ASSERT_TRUE(dialog.RemoveButton()->isEnabled());
    dialog.RemoveButton()->click();
    EXPECT_EQ(dialog.Servers(), (std::vector<std::string>{"smb://nas", "smb://Files:4455"}));
    // A server typed but not added yet goes in with OK.
    dialog.Entry()->setText("last");
    dialog.accept();
    EXPECT_EQ(dialog.Servers().back(), "smb://last");
}

}  // namespace
