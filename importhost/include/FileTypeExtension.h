// A file type of the viewer's add-in framework: registers itself with the context of the thread
// that makes it.
#pragma once

#include <cstdint>

#include "AddInBase.h"
#include "ExtensionBase.h"
#include "FileTypeInterface.h"
#include "ZString.h"
#include "windows.h"

struct AddInHost;
class HostContext;
class HostThreadEntry;

// Model-type flags of FileTypeExtension::m_modelTypes.
inline constexpr std::uint16_t kModelType2Flag = 1;
inline constexpr std::uint16_t kModelType3Flag = 2;
inline constexpr std::uint16_t kModelType1Flag = 4;

class FileTypeExtension : public ExtensionBase, public AddInBase, public FileTypeInterface {
 public:
  FileTypeExtension(AddInHost* host, const ZString& name, const ZString& extension,
                    const ZString& modelFilter);
  ~FileTypeExtension() override;

  ZString GetName() override;
  ZString GetOpenFilter() override;
  ZString GetExtension() override;
  ZString GetModelFilter() override;

  AddInHost* Host() const { return m_host; }

 protected:
  std::uint16_t m_modelTypes;

 private:
  AddInHost* m_host;  // the object's own host, whatever later initialisations do
  ZString m_name;
  ZString m_resourceText;
  ZString m_extension;
  ZString m_modelFilter;
};

// The entry of the host's per-thread table that stands for `threadId`, or null. Called under the
// host's critical section.
HostThreadEntry* FindHostThreadEntry(AddInHost* host, DWORD threadId);

// The calling thread's context, looked up under the host's critical section; null without a host
// or an entry.
HostContext* CallingThreadContext(AddInHost* host);
