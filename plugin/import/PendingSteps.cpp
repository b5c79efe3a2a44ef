// Steps of the import that later work fills in: 2D drawings. Until then each leaves the tree
// as it is.
#include "KFolvoQuarixImporter.h"

void KFolvoQuarixImporter::ImportDrawingModel(const QMXDrawingModel*, std::uint32_t, QMXMiscCascadedAttributes*) {}
