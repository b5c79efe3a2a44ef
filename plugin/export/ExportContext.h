// The state of one export and the driver of its steps.
#pragma once

#include "vorlan_kit.h"

class ExportContext {
 public:
  // Makes the handler the active output handler of the progress relay.
  explicit ExportContext(KOutputHandler* handler);
  ~ExportContext();
  ExportContext(const ExportContext&) = delete;
  ExportContext& operator=(const ExportContext&) = delete;

  KFileIOResult WriteFile(const wchar_t* fileName, KKey key, KOutputHandlerOptions* options);
  // The model file built from the tree under the key, owned by the caller; null when the CAD
  // library cannot be started.
  void* BuildModel(KKey key, KOutputHandlerOptions* options);

 private:
  KOutputHandler* m_outputHandler;
};
