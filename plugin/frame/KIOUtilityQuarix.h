// The plug-in's handler: registers the CAD file types with the kit's I/O manager and runs one
// importer or export context per request.
#pragma once

#include "QuarixOptions.h"
#include "vorlan_kit.h"

class KQ_EXPORT KIOUtilityQuarix : public KInputHandler, public KOutputHandler {
 public:
  KIOUtilityQuarix();
  KIOUtilityQuarix(const KIOUtilityQuarix& other);
  KIOUtilityQuarix& operator=(const KIOUtilityQuarix& other);
  ~KIOUtilityQuarix() override;

  const char* GetInputName() override;
  void RegisterInputHandlerTypes() override;
  KInputHandlerStyle GetInputStyle() override;
  KFileIOResult FileInputByKey(const unsigned short* fileName, KKey key, KInputHandlerOptions* options) override;
  KFileIOResult FileInputByKey(const wchar_t* fileName, KKey key, KInputHandlerOptions* options) override;
  KFileIOResult FileInputByKey(const char* fileName, KKey key, KInputHandlerOptions* options) override;
  const char* GetInputTypesString() override;
  // A model file built from the tree under the key, owned by the caller (who deletes it through
  // the CAD library), or null.
  virtual void* BuildPRCModel(KOutputHandlerOptions* options, KKey key);

  const char* GetOutputName() override;
  void RegisterOutputHandlerTypes() override;
  KFileIOResult FileOutputByKey(const unsigned short* fileName, KKey key, KOutputHandlerOptions* options) override;
  KFileIOResult FileOutputByKey(const wchar_t* fileName, KKey key, KOutputHandlerOptions* options) override;
  KFileIOResult FileOutputByKey(const char* fileName, KKey key, KOutputHandlerOptions* options) override;
  const char* GetOutputTypesString() override;
  KOutputHandlerStyle GetOutputStyle() override;

 private:
  int m_ownValue;  // copied with the object; nothing reads it
};

extern "C" {
KQ_EXPORT void* CreateInput();
KQ_EXPORT void* CreateOutput();
KQ_EXPORT void* CreateConnector();
KQ_EXPORT void Free(void* handler);
}
