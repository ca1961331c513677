// The application object of the search tests and waiting for the user
// interface without blocking it.
#pragma once

#include <functional>

class GApp;

// The process's GApp, made on first use (offscreen platform).
GApp *SearchTestApp();
// Handles events until ready() is true or timeoutMs have passed; ready()'s last answer.
bool PumpUntil(const std::function<bool()> &ready, int timeoutMs = 60000);
// Handles the waiting events, and more for about ms milliseconds.
void PumpFor(int ms);
