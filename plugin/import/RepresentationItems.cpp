#include "KFolvoQuarixImporter.h"

// Representation items are not imported yet.
void KFolvoQuarixImporter::ImportRepresentationItem(const QMXRiRepresentationItem*, QMXMiscCascadedAttributes*) {}
void KFolvoQuarixImporter::ApplyTransformation(const QMXEntity*) {}
