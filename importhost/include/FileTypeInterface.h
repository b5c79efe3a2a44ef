// The file-type interface that add-ins register with the viewer, with the framework's defaults.
// Only the name, filters and extension have a meaning of the host's; the other operations are
// the viewer's and answer the framework's fixed values.
#pragma once

#include "ZString.h"

class FileTypeInterface {
 public:
  FileTypeInterface() = default;
  FileTypeInterface(const FileTypeInterface&) = delete;
  FileTypeInterface& operator=(const FileTypeInterface&) = delete;

  virtual ZString GetName() = 0;
  virtual ZString GetOpenFilter() { return ZString(); }
  virtual ZString GetExtension() { return ZString(); }
  virtual bool Operation3(const ZString&, const ZString&, const ZString&, bool* out) {
    if (out != nullptr) *out = true;
    return false;
  }
  virtual bool Operation4(const ZString&, const ZString&, const ZString&, const ZString&, ZString* out) {
    if (out != nullptr) *out = ZString();
    return true;
  }
  virtual bool Operation5(const ZString&, const ZString&, const ZString&, ZString* out) {
    if (out != nullptr) *out = ZString();
    return true;
  }
  virtual bool Operation6() { return false; }
  virtual bool Operation7(long long* first, int* second) {
    if (first != nullptr) *first = 0;
    if (second != nullptr) *second = 0;
    return false;
  }
  virtual ZString GetModelFilter() { return ZString(); }
  virtual bool Operation9() { return false; }
  virtual bool Operation10() { return false; }
  virtual void Operation11() {}
  virtual void Operation12() {}
  virtual bool Operation13() { return false; }
  virtual ~FileTypeInterface() = default;
};
