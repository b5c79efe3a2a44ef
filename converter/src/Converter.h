// The converter's entry: checks the command line, starts the class library, makes the output's
// folder and runs one conversion through the viewer.
#pragma once

#include "ZString.h"

// Returns a ConverterExitCode or, after a conversion, SaveForWeb's result.
int wmain(int argc, wchar_t* argv[]);
// Everything from OLE start to OLE end.
int RunConversion(ZString input, ZString output);
