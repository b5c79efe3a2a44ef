#include "ExportContext.h"

#include "ProgressRelay.h"
#include "QuarixBinding.h"

ExportContext::ExportContext(KOutputHandler* handler) : m_outputHandler(handler) { SetActiveOutputHandler(handler); }

ExportContext::~ExportContext() { ClearActiveHandlers(); }

KFileIOResult ExportContext::WriteFile(const wchar_t*, KKey, KOutputHandlerOptions*) {
  KFileIOResult started = InitializeQuarix();
  if (started != KFileIOResult::Success) return started;
  // Writing model files is not wired in yet.
  return KFileIOResult::Failure;
}

void* ExportContext::BuildModel(KKey, KOutputHandlerOptions*) {
  if (InitializeQuarix() != KFileIOResult::Success) return nullptr;
  return nullptr;
}
