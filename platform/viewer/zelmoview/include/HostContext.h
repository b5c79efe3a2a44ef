// A viewer thread's context: gives the current view and takes the file types that add-ins
// register. The stand-in records every registration so that tests can read them back.
#pragma once

#include <mutex>
#include <vector>

#include "ZString.h"
#include "ZelmoViewApi.h"

class FileTypeInterface;
class VorlanView;
struct AddInHost;

struct RegisteredFileType {
  FileTypeInterface* fileType;
  ZString text;         // the extension, or the resource text
  bool isResourceText;  // registered through RegisterFileTypeText
  bool hostLockHeld;    // the host's critical section was held by someone during the call
};

class ZELMOVIEW_HOST_API HostContext {
 public:
  // `host` (optional) is only watched: registrations note whether its lock was held.
  explicit HostContext(AddInHost* host = nullptr, VorlanView* view = nullptr);
  virtual VorlanView* GetView();
  virtual void RegisterFileType(FileTypeInterface* fileType, ZString extension);
  virtual void RegisterFileTypeText(FileTypeInterface* fileType, ZString text);
  virtual ~HostContext();

  void SetView(VorlanView* view);
  std::vector<RegisteredFileType> Registered() const;
  void ClearRegistered();

 private:
  void Record(FileTypeInterface* fileType, ZString text, bool isResourceText);

  AddInHost* m_host;
  VorlanView* m_view;
  mutable std::mutex m_mutex;
  std::vector<RegisteredFileType> m_registered;
};
