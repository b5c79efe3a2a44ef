#include "ModelTreeWalk.h"

#include "KFolvoQuarixImporter.h"

// The walk over product occurrences is not written yet: nothing below the root is imported.
void KFolvoQuarixImporter::ImportProductOccurrence(const QMXAsmProductOccurrence*, QMXMiscCascadedAttributes*) {}
void KFolvoQuarixImporter::SetRootBaseNameUserData(const QMXEntity*) {}

std::uint32_t CountOccurrences(const QMXAsmProductOccurrence*, VHash<const void*, std::uintptr_t>&) { return 0; }
std::uint32_t CountDrawingViews(const QMXAsmProductOccurrence*) { return 0; }
bool ContainsDrawingModels(const QMXAsmProductOccurrence*) { return false; }
