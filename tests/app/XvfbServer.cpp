/*
 * Starts Xvfb and reads its display number from a pipe, leaving the display name empty when no
 * number arrives.
 */
#include "app/XvfbServer.h"

#include <poll.h>
#include <unistd.h>

XvfbServer::XvfbServer(int width, int height)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    bool started = server_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten",
                                  "tcp", "-noreset"},
                                 {}, {}, pipeFds[1]);
    // With this end closed here, read returns 0 as soon as Xvfb exits, so a failed start need not
    // wait out the 15 seconds.
    close(pipeFds[1]);
    std::string number;
    pollfd waiting{pipeFds[0], POLLIN, 0};
    char c;
    // Xvfb writes the display number and a newline once it accepts clients.
    while (started && poll(&waiting, 1, 15000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (!number.empty())
        display_ = ":" + number;
}
