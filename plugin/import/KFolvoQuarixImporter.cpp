#include "KFolvoQuarixImporter.h"

#include "ProgressRelay.h"
#include "QuarixBinding.h"

KFolvoQuarixImporter::KFolvoQuarixImporter(KInputHandler* handler) {
  m_inputHandler = handler;
  SetActiveInputHandler(handler);
}

KFolvoQuarixImporter::~KFolvoQuarixImporter() { ClearActiveHandlers(); }

KFileIOResult KFolvoQuarixImporter::Import(const wchar_t*, KKey, KInputHandlerOptions*) {
  KFileIOResult started = InitializeQuarix();
  if (started != KFileIOResult::Success) return started;
  // Reading model files is not wired in yet.
  return KFileIOResult::Failure;
}
