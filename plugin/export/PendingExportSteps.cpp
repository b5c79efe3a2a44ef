// Steps of the PMI and view export that the walk already
// calls. Until they are built they add nothing: no markup or view.
#include "ExportContext.h"

void ExportContext::CollectPmiMarkups(KKey, std::vector<QMXEntity*>&) {}

QMXMkpView* ExportContext::CreateMarkupView(KKey) { return nullptr; }

QMXEntity* ExportContext::CreatePmiMarkup(KKey) { return nullptr; }

QMXEntity* ExportContext::CreateAnnotationMarkup(KKey) { return nullptr; }

QMXEntity* ExportContext::CreateTextMarkup(KKey) { return nullptr; }
