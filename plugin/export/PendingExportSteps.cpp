// Steps of the PMI export that the walk already
// calls. Until they are built they add nothing: no markup.
#include "ExportContext.h"

void ExportContext::CollectPmiMarkups(KKey, std::vector<QMXEntity*>&) {}

QMXEntity* ExportContext::CreatePmiMarkup(KKey) { return nullptr; }

QMXEntity* ExportContext::CreateAnnotationMarkup(KKey) { return nullptr; }

QMXEntity* ExportContext::CreateTextMarkup(KKey) { return nullptr; }
