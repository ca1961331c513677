// The application object of the search tests, waiting for the user
// interface without blocking it, and a window that records status texts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "search/GSearchThread.h"
#include "zul/gui/GWindow.h"

class GApp;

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

// The process's GApp, made on first use (offscreen platform).
GApp *SearchTestApp();
// Handles events until ready() is true or timeoutMs have passed; ready()'s last answer.
bool PumpUntil(const std::function<bool()> &ready, int timeoutMs = 60000);
// Handles the waiting events, and more for about ms milliseconds.
void PumpFor(int ms);
