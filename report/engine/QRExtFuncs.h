// QRExtFuncs.h: the extended expression functions: dates and times, text,
// numbers, lookups of reports, datasets and components on the open forms,
// and settings read from INI files and the registry store.
#pragma once

#include "report/engine/QRExpr.h"

class TComponent;
class TQRReport;

// Registers Name unless the library has a function of that name already.
void AddExtendedFunction(const TQRLibraryItemClass& aItem, const String& Name, const String& Description,
                         const String& Data, const String& Vendor);
// The extended functions, registered once.
void RegisterExtendedFunctions();

// The first component named Name of Class (and, with FieldName, a dataset
// with that field) on the open forms in screen order, then on the data
// modules; nullptr when none. Only on the GUI thread, where forms live.
TComponent* FindScreenComponent(const String& Name, TClass Class, const String& FieldName = String());
// The first report on the first form that has one; nullptr when none.
TQRReport* FindFirstReport();
