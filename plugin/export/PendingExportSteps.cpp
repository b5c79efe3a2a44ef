// Steps of the geometry, tessellation, graphics, PMI and view export that the walk already
// calls. Until they are built they add nothing: no part definition, markup, view or graphics.
#include "ExportContext.h"

QMXMkpView* ExportContext::CreateMarkupView(KKey) { return nullptr; }

void ExportContext::CreateGraphics(QMXEntity*, KKey, bool, bool, const char*) {}
