// ProgramWait.h: how long a test waits for a program it starts (a reader
// such as LibreOffice or pdftotext, or the test program itself as a child).
// LibreOffice alone took over two minutes at a load of five times the cores;
// a wait this long still ends before the test's own time limit tells a hang.
#pragma once

constexpr int ProgramWaitMs = 600000;
