// QRExportFilters.h: the export library's start-up registration.
#pragma once

// Adds every export filter of this library to the engine's filter library,
// so the preview's Save offers them; called once at start-up. Calling it
// again adds nothing twice.
void RegisterQRExportFilters();
