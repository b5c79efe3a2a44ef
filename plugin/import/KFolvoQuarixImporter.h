// The state of one import and the driver of its steps.
#pragma once

#include "vorlan_kit.h"

class KFolvoQuarixImporter {
 public:
  // Makes the handler (may be null) the active input handler of the progress relay.
  explicit KFolvoQuarixImporter(KInputHandler* handler);
  virtual ~KFolvoQuarixImporter();
  KFolvoQuarixImporter(const KFolvoQuarixImporter&) = delete;
  KFolvoQuarixImporter& operator=(const KFolvoQuarixImporter&) = delete;

  virtual KFileIOResult Import(const wchar_t* fileName, KKey key, KInputHandlerOptions* options);

 private:
  KInputHandler* m_inputHandler;
};
