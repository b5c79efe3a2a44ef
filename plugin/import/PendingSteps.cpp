// Steps of the import that later work fills in: default views, views and view styles.
// Until then each leaves the tree as it is.
#include "KFolvoQuarixImporter.h"

void KFolvoQuarixImporter::ImportDefaultView(const QMXAsmProductOccurrence*, KKey) {}
void KFolvoQuarixImporter::ImportViews(KKey, const QMXEntity* const*, std::uint32_t) {}
void KFolvoQuarixImporter::ImportView(const QMXEntity*, KKey) {}
void KFolvoQuarixImporter::ApplyViewStyles(KKey, const QMXEntity* const*, std::uint32_t) {}
void KFolvoQuarixImporter::ImportDrawingModel(const QMXDrawingModel*, std::uint32_t, QMXMiscCascadedAttributes*) {}
