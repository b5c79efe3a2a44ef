#include "KFolvoQuarixImporter.h"

#include "ProgressRelay.h"
#include "VListFunctions.h"

KFolvoQuarixImporter::KFolvoQuarixImporter(KInputHandler* handler) {
  m_inputHandler = handler;
  SetActiveInputHandler(handler);
}

// The caches, lists and arrays free themselves; the model file, the connector and the
// topology belong to others. Markup entities that no view took are destroyed here.
KFolvoQuarixImporter::~KFolvoQuarixImporter() {
  // A walk that stopped on an exception leaves its lists here.
  if (m_faceList != nullptr) VListDelete(m_faceList);
  ReleaseFaceLoopLists();
  if (m_markupSegments != nullptr) VHashDelete(m_markupSegments);
  ClearViewEntities();
  ClearActiveHandlers();
}
