/*
 * Passes the command line to GApp and adds nothing else.
 */
#include "app/KestApp.h"

KestApp::KestApp(int &argc, char **argv) : GApp(argc, argv) {}

KestApp::~KestApp() = default;
