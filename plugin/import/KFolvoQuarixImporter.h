// The state of one import and the driver of its steps. Every walking step of the import is a
// method of this class; each group of steps lives in a source file of its own.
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

  // ---- import driver and model-file loading (ImportDriver.cpp, ModelLoading.cpp) ----

  // ---- model tree walk (ModelTreeWalk.cpp) ----

  // ---- representation items, transformations, shell tessellation
  //      (RepresentationItems.cpp, ShellTessellation.cpp) ----

 private:
  KInputHandler* m_inputHandler;
};
