// DBGridEhToolCtrls.h: the grid tools' registration: the classes that form
// descriptions name, and the hooks every TDBGridEh reaches its tools through.
#pragma once

// Registers the tools' classes and installs their hooks into the data grid;
// a second call does nothing.
void RegisterGridToolsEhClasses();
