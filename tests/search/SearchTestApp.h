// The search tests' window that records status texts, beside the window
// library's test application and event pumps.
#pragma once

#include <string>
#include <vector>

#include "gui/GuiTestApp.h"
#include "search/GSearchThread.h"
#include "zul/gui/GWindow.h"

// A window that keeps the status texts the search worker sends it.
class StatusWindow : public GWindow
{
public:
    std::vector<std::string> Statuses;
    GMessage::Result OnEvent(GMessage *msg) override
    {
        if (msg->Msg() == M_SEARCH_STATUS && msg->Text())
            Statuses.emplace_back(msg->Text());
        return GWindow::OnEvent(msg);
    }
};
