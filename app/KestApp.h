// The application object. The library's GApp does all the work: it runs the
// message loop and hands file names from the command line to the main window.
#pragma once

#include "zul/gui/GApp.h"

class KestApp : public GApp
{
public:
    KestApp(int &argc, char **argv);
    ~KestApp() override;
};
