// BenchDialogs.h: a benchmark runs with no one at the screen. A message box
// it meets (a refusal, an error) ends the run as failed with the text on
// stderr, instead of waiting for a click that never comes.
#pragma once

#include "platform/gui/Dialogs.h"

#include <cstdio>
#include <cstdlib>

inline void FailOnMessageBoxes()
{
  SetMessageBoxHook([](const TMessageBoxRequest& Request) -> Integer {
    std::fflush(stdout);
    std::fprintf(stderr, "the run stopped at a message box «%s»: %s\n", Request.Caption.toUtf8().constData(),
                 Request.Text.toUtf8().constData());
    std::fflush(stderr);
    std::_Exit(2);
  });
}
