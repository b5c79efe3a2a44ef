// The file type of one loaded importer: opens a file by letting the importer translate it and
// handing the result to the viewer.
#pragma once

#include "FileTypeExtension.h"

class ImporterExtension : public FileTypeExtension {
 public:
  // `extension` is the importer's lower-case extension; the name is derived from it.
  ImporterExtension(AddInHost* host, const ZString& name, const ZString& extension,
                    const ZString& modelFilter, const ZString& openFilter);
  ~ImporterExtension() override;

  // Translates `path` and asks the viewer to open the result; *flag becomes false when the
  // viewer takes it. Always false; never throws.
  virtual bool Open(ZString path, ZString argument, void* unused, bool* flag);

  ZString GetOpenFilter() override;

 private:
  ZString m_openFilter;
};
