// One application object for every test of the window library.
#pragma once

#include <functional>

class GApp;

// The process's GApp, made on first use (offscreen platform in the tests).
GApp *TestApp();
// Lets the user interface handle what is waiting, for about ms milliseconds.
void PumpEvents(int ms = 0);
// Lets it handle events until done() or a generous deadline; returns done().
bool PumpUntil(const std::function<bool()> &done);
