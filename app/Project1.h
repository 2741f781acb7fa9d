// Project1.h: the client's start routine: the style file, the creation of
// every form in its fixed order, the setup each form does when created, and
// the message loop.
#pragma once

#include "platform/rtl/SysUtils.h"

class TCustomForm;

// The style file: $XDG_CONFIG_HOME/velmora/t_style.txt.
String StyleFilePath();
// The style name from the style file. A missing file is created holding
// "Windows"; a file whose first line is empty (or that has no line) gets the
// line "Windows" appended. Either way the answer is then "Windows".
String ReadStyleName();
// Replaces the style file with the one line Name.
void WriteStyleName(const String& Name);
// Applies the style the style file names. A first line that names no style
// (a damaged file) is reported once and replaced by "Windows" in the file,
// and "Windows" is applied.
void ApplyStyleFile();

// What every form of the client does first when it is created: the program's
// icon, a single fixed border and no minimise or maximise button.
void CommonFormSetup(TCustomForm* Form, bool IconOnly = false);

// Registers the form-description classes of the client's forms (and of the
// platform libraries below them).
void RegisterAppClasses();
// The same, as the client's start does: what the main window, the data
// module and the login read now, the rest once the loop first waits for the
// user (or sooner, where something asks the registry for it).
void RegisterStartClasses();
// Creates every form of the client in the start-up order (Form1 creates the
// data module and the login dialog while it is created).
void CreateAppForms();

// Shows an exception that reached the message loop: a lost link to the
// server in the client's own words, every other one as it came.
class TObject;
void ShowAppException(TObject* Sender, Exception& E);

// The stored connection, made after the login showed, failed: Text is told
// as a failed start tells it, and the program ends with 1.
void EndStartWithoutDatabase(const String& Text);

// The whole start routine; answers the program's exit code, 1 when the
// start failed (the reason is shown first). The Qt application object must
// exist.
int ApplicationMain();
