// IdleSignal.h: for the desktop tests, the program tells when it has taken
// in everything the display sent it and waits for the user again.
#pragma once

// With VELMORA_IDLE_FILE set, on the X11 platform: each value written to the
// root window's property _VELMORA_IDLE_ASK is written back to that file once
// every event sent before it has been handled, nothing is queued any more
// and every window shown is on view, with the ids of the windows it shows
// (not its popups) on a second line. Otherwise it does nothing.
void InstallIdleSignal();
