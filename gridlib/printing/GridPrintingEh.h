// GridPrintingEh.h: start-up registration of the grid printing units: the
// page setup dialog of the print services and the print service of each
// grid kind printed here.
#pragma once

void RegisterGridPrintingClassesEh();
