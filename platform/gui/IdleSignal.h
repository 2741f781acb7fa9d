// IdleSignal.h: for the desktop tests, the program tells when it has taken
// in everything the display sent it and waits for the user again.
#pragma once

#include <functional>

// With VELMORA_IDLE_FILE set, on the X11 platform: each value written to the
// root window's property _VELMORA_IDLE_ASK is written back to that file once
// every event sent before it has been handled, nothing is queued any more
// and every window shown is on view, with the ids of the windows it shows
// (not its popups) on a second line. Otherwise it does nothing.
void InstallIdleSignal();

// Called once when the program is found idle, before it says so: a test
// program shows there what the test reads from outside. It says so after a
// quiet turn of the loop that follows.
void SetIdleSignalHook(std::function<void()> Hook);
