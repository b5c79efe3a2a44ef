#include "KFolvoQuarixImporter.h"

#include "ProgressRelay.h"

KFolvoQuarixImporter::KFolvoQuarixImporter(KInputHandler* handler) {
  m_inputHandler = handler;
  SetActiveInputHandler(handler);
}

// The caches, lists and arrays free themselves; the model file, the connector and the
// topology belong to others. Markup entities that no view took are destroyed here.
KFolvoQuarixImporter::~KFolvoQuarixImporter() {
  ClearViewEntities();
  ClearActiveHandlers();
}
