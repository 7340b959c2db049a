// The commands of the instrument, the print-out and the records, wired to
// their menu items and button; their work is not part of the program yet.
#include "shell/Main.h"

void TMainF::CmProjektPrint() {}
