/*
 * Opens a file in the viewer by way of an importer library. Open asks the viewer for its open
 * interface, picks the importer by the path's extension, and hands the text that the importer
 * returns to OpenDocument together with the file's name. The caller's flag is cleared only when
 * the viewer accepts the document; a failure at any step leaves it as it was.
 */
#include "ImporterExtension.h"

#include "BstrText.h"
#include "ImporterRegistry.h"
#include "SplitPath.h"
#include "ViewerOpen.h"

namespace {

// Releases a queried interface on every way out.
class InterfaceRef {
 public:
  explicit InterfaceRef(IViewerOpen* open) : m_open(open) {}
  // A copy would release the same reference twice.
  InterfaceRef(const InterfaceRef&) = delete;
  InterfaceRef& operator=(const InterfaceRef&) = delete;
  ~InterfaceRef() {
    if (m_open != nullptr) m_open->Release();
  }
  IViewerOpen* Get() const { return m_open; }

 private:
  IViewerOpen* m_open;
};

IViewerOpen* QueryViewerOpen() {
  IUnknown* viewer = GetViewerObject();
  if (viewer == nullptr) return nullptr;
  void* open = nullptr;
  // A successful query adds a reference, which the InterfaceRef in Open gives back.
  if (FAILED(viewer->QueryInterface(IID_IViewerOpen, &open))) return nullptr;
  return static_cast<IViewerOpen*>(open);
}

bool IsExistingFile(const ZString& path) {
  if (path.GetAsWChar_T() == nullptr) return false;
  DWORD attributes = GetFileAttributesW(path.GetAsWChar_T());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void OpenThroughImporter(IViewerOpen* open, const ZString& path, const ZString& argument, bool* flag) {
  using namespace importhost;
  if (!IsExistingFile(path)) return;
  SplitPath parts(path);
  ImporterLibrary* importer = ImporterRegistry::Instance().FindImporter(parts.m_ext);
  if (importer == nullptr) return;
  Bstr result = MakeBstr(importer->CallReadFile(path, argument));
  // A null and an empty BSTR both have length 0, so a failed read and an empty answer end here
  // alike.
  if (result.Length() == 0) return;
  Bstr displayName = MakeBstr(parts.m_name + parts.m_ext);
  Bstr empty = MakeEmptyBstr();
  HRESULT accepted = open->OpenDocument(result.Get(), displayName.Get(), empty.Get(), empty.Get(), 0, 0);
  if (SUCCEEDED(accepted) && flag != nullptr) *flag = false;
}

}  // namespace

ImporterExtension::ImporterExtension(AddInHost* host, const ZString& name, const ZString& extension,
                                     const ZString& modelFilter, const ZString& openFilter)
    : FileTypeExtension(host, name, extension, modelFilter), m_openFilter(openFilter) {}

ImporterExtension::~ImporterExtension() = default;

bool ImporterExtension::Open(ZString path, ZString argument, void*, bool* flag) {
  // The viewer calls in through its binary interface, where no exception may pass.
  try {
    InterfaceRef open(QueryViewerOpen());
    if (open.Get() != nullptr) OpenThroughImporter(open.Get(), path, argument, flag);
  } catch (...) {
  }
  // The result is false on success too; only the flag tells the caller that the document was
  // opened.
  return false;
}

ZString ImporterExtension::GetOpenFilter() { return m_openFilter; }
