// The viewer's web export: writes a self-contained HTML page for a model file.
//
// Results: 0 written; 2 no model path; 3 the model file does not exist; 4 the model cannot be
// read (not a regular file, or a read error); 5 the page cannot be written; 6 no application or
// no window; 8 the output is the model file itself (also through a link or another spelling
// of its path), which is left as it is. Each step is written to the log stream when it is
// usable; a failure's reason also goes to standard error, one line naming the file.
//
// Test control (read only here): KQ_VIEWER_SAVE_RESULT=<n> makes the call log the request and
// answer n without writing anything.
#pragma once

#include <ostream>

#include "ZApplication.h"
#include "ZString.h"
#include "ZelmoViewExport.h"
#include "windows.h"

// `showProgress` asks for the viewer's progress display, which a window that is never shown
// does not have; it is recorded in the log only.
ZELMOVIEW_API int SaveForWeb(ZString modelPath, ZString outputPath, HWND window, ZApplication* application,
                             bool softwareRendering, std::ostream* log, bool showProgress);
