#include "KInputHandlerOptions.h"
#include "KOutputHandlerOptions.h"

// The defaults are the member initialisers; the constructors are out of line so that the
// options' virtual table lives in the kit.
KInputHandlerOptions::KInputHandlerOptions() = default;
KInputHandlerOptions::~KInputHandlerOptions() = default;
KOutputHandlerOptions::KOutputHandlerOptions() = default;
KOutputHandlerOptions::~KOutputHandlerOptions() = default;
