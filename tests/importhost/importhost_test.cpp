// The host module as the viewer meets it: loaded by its full path from a folder with test
// importers and decoys, initialised, asked for its file types and used to open files.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileTypeInterface.h"
#include "ImportAddIn.h"
#include "ViewerOpen.h"
#include "ViewerOpenControl.h"
#include "ZStringTesting.h"
#include "ZelmoImport.h"
#include "ole_control.h"
#include "viewer_fixture.h"

namespace fs = std::filesystem;

namespace {

// The host module, loaded by full path; unloading it frees the importer registry.
class LoadedHost {
 public:
  // RTLD_NOW resolves the module's symbols during the load, so a missing one gives a null handle
  // here and not a crash at a later call. RTLD_LOCAL keeps the host's symbols from serving modules
  // loaded after it.
  explicit LoadedHost(const fs::path& file) : m_handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  // A copy would hold the same handle, and the two destructors would close it twice.
  LoadedHost(const LoadedHost&) = delete;
  LoadedHost& operator=(const LoadedHost&) = delete;
  ~LoadedHost() {
    if (m_handle != nullptr) dlclose(m_handle);
  }
  bool Loaded() const { return m_handle != nullptr; }
  template <typename Function>
  Function Get(const char* name) const {
    // The cast cannot check the signature, so Function must match the export exactly. Callers
    // invoke the result without a null test, so the name must be one that the module exports.
    return reinterpret_cast<Function>(dlsym(m_handle, name));
  }
  ImportAddIn* Init(AddInHost* host) const { return Get<ZelmoInitAddInFunction>("ZelmoInitAddIn")(host); }

 private:
  void* m_handle;
};

class ImportHostTest : public ::testing::Test {
 protected:
  // Runs once per suite, also for the derived one. The decoys stay in the shared folder; making
  // them again is harmless, because the file is rewritten and an existing folder is accepted.
  static void SetUpTestSuite() { CreateDecoys(); }

  void SetUp() override {
    ViewerOpenStandInReset();
    // Counted before the host is loaded, so that TearDown's comparison covers strings taken at any
    // point between load and unload.
    m_liveStrings = OleStandInLiveStrings();
    m_host = std::make_unique<LoadedHost>(ImporterFolder() / "ZelmoImport.DLL");
    ASSERT_TRUE(m_host->Loaded()) << dlerror();
  }

  void TearDown() override {
    // The order matters: the add-ins go while the host's code is still mapped, then the host is
    // unloaded, and only then can the checks below see what the unloading released.
    for (ImportAddIn* addIn : m_addIns) addIn->Destroy();
    m_host.reset();
    EXPECT_FALSE(IsLoaded("zelmoimportabc.dll")) << "the registry keeps its importers past the host";
    EXPECT_EQ(OleStandInLiveStrings(), m_liveStrings);
    EXPECT_EQ(ViewerOpenStandInOutstandingReferences(), 0);
  }

  // Tests get their add-ins here so that TearDown destroys them; they must not call Destroy
  // themselves. A null result is handed back but not recorded, because TearDown calls through each
  // entry.
  ImportAddIn* Init() {
    ImportAddIn* addIn = m_host->Init(&m_viewer.host);
    if (addIn != nullptr) m_addIns.push_back(addIn);
    return addIn;
  }

  // Declared before m_host, so it is destroyed later: file types made by the host keep a pointer
  // to m_viewer.host.
  ViewerSession m_viewer;
  std::unique_ptr<LoadedHost> m_host;
  std::vector<ImportAddIn*> m_addIns;
  long m_liveStrings = 0;
};

// Expects the same objects in the same order from two sides, the viewer's registrations and the
// add-in's own list. ZELMOIMPORTQ.DLL leads because 'Z' (0x5A) sorts before 'z' (0x7A); "abc" then
// comes before "dot", and "dot" before "readfail".
TEST_F(ImportHostTest, OffersOneFileTypePerQualifyingImporterInFolderOrder) {
  ImportAddIn* addIn = Init();
  ASSERT_NE(addIn, nullptr);
  struct Expected {
    const char* extension;
    const char* name;
    const char* filter;
  };
  // Folder order is byte order: capitals first. "Dot" came with a dot; "abc" a second time.
  const Expected expected[] = {
      {"qrs", "QRS Importer Addin Extension", "QRS files|*.QRS"},
      {"abc", "ABC Importer Addin Extension", "ABC files|*.ABC"},
      {"dot", "DOT Importer Addin Extension", ".Dot files|*..Dot"},
      {"rfl", "RFL Importer Addin Extension", "RFL files|*.RFL"},
  };
  std::vector<RegisteredFileType> registered = m_viewer.context.Registered();
  // Both sizes are asserted before the loop, which indexes the two lists with the same i.
  ASSERT_EQ(registered.size(), std::size(expected));
  ASSERT_EQ(addIn->ExtensionCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].extension);
    FileTypeInterface* fileType = addIn->ExtensionAt(i);
    EXPECT_EQ(registered[i].fileType, fileType);
    EXPECT_EQ(registered[i].text, ZString(expected[i].extension));
    EXPECT_FALSE(registered[i].isResourceText);
    EXPECT_FALSE(registered[i].hostLockHeld);
    EXPECT_EQ(fileType->GetName(), ZString(expected[i].name));
    EXPECT_EQ(fileType->GetExtension(), ZString(expected[i].extension));
    EXPECT_EQ(fileType->GetOpenFilter(), ZString(expected[i].filter));
    // The filter has to stay empty whatever type the model reports, so the type is changed under
    // an already registered file type.
    for (int modelType : {1, 2, 3, 4}) {
      m_viewer.model.m_modelType = modelType;
      EXPECT_TRUE(fileType->GetModelFilter().IsEmpty()) << modelType;
    }
  }
  struct Module {
    const char* file;
    bool loaded;
  };
  // An importer that was turned down must not stay loaded. The one whose read fails is still kept
  // and offered, since that failure only shows when a file is opened. The duplicate loses to
  // zelmoimportabc.dll, which sorts ahead of it.
  const Module modules[] = {
      {"ZELMOIMPORTQ.DLL", true},          {"zelmoimportabc.dll", true},
      {"zelmoimportdot.dll", true},        {"zelmoimportreadfail.dll", true},
      {"zelmoimportdup.dll", false},       {"zelmoimportbadfilter.dll", false},
      {"zelmoimportempty.dll", false},     {"zelmoimportnoread.dll", false},
      {"notzelmoimport.dll", false},       {"zelmoimportx.so", false},
  };
  for (const Module& module : modules) EXPECT_EQ(IsLoaded(module.file), module.loaded) << module.file;
}

TEST_F(ImportHostTest, SecondInitialisationGivesNoFileTypesAndKeepsTheFirstWorking) {
  ImportAddIn* first = Init();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->ExtensionCount(), 4u);
  // Uses the same viewer as the first call, so the registration count below would show any file
  // type that was registered twice.
  ImportAddIn* second = Init();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ExtensionCount(), 0u);
  EXPECT_EQ(m_viewer.context.Registered().size(), 4u);
  // The second initialisation cleared the latest host; the first add-in's objects keep theirs.
  for (std::size_t i = 0; i < first->ExtensionCount(); ++i) {
    EXPECT_EQ(first->ExtensionAt(i)->Host(), &m_viewer.host);
    EXPECT_TRUE(static_cast<FileTypeInterface*>(first->ExtensionAt(i))->GetModelFilter().IsEmpty());
  }
}

TEST_F(ImportHostTest, ServerExportsServeNoClass) {
  using Simple = HRESULT (*)();
  using GetClass = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
  EXPECT_EQ(m_host->Get<Simple>("DllCanUnloadNow")(), S_OK);
  EXPECT_EQ(m_host->Get<Simple>("DllRegisterServer")(), S_OK);
  EXPECT_EQ(m_host->Get<Simple>("DllUnregisterServer")(), S_OK);
  // Starts as a non-null value, its own address, so that the null check below proves that the
  // export cleared it.
  void* object = &object;
  EXPECT_EQ(m_host->Get<GetClass>("DllGetClassObject")(IID_IUnknown, IID_IUnknown, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
}

class OpenTest : public ImportHostTest {
 protected:
  void SetUp() override {
    ImportHostTest::SetUp();
    // The process id keeps two runs at the same time out of each other's folder.
    m_folder = fs::temp_directory_path() / ("importhost-open-" + std::to_string(getpid()));
    // A folder that carries an importer's extension: the "folder" case can then be refused only
    // for not being a file.
    fs::create_directories(m_folder / "folder.abc");
    for (const char* name : {"model.abc", "MODEL.ABC", "model.zzz", "model.rfl"}) {
      std::ofstream(m_folder / name) << "model\n";
    }
  }
  void TearDown() override {
    fs::remove_all(m_folder);
    ImportHostTest::TearDown();
  }
  std::string Path(const char* name) const { return (m_folder / name).string(); }

  fs::path m_folder;
};

TEST_F(OpenTest, OpensOnlyWhatAnImporterTranslatedAndTheViewerTook) {
  ImportAddIn* addIn = Init();
  ASSERT_NE(addIn, nullptr);
  ASSERT_GT(addIn->ExtensionCount(), 0u);
  struct Case {
    const char* label;
    const char* file;
    const char* argument;
    bool viewerObject;
    bool openInterface;
    HRESULT viewerResult;
    const char* opened;  // suffix that the importer adds, or null when nothing reaches the viewer
    bool flagAfter;
  };
  const Case cases[] = {
      {"accepted", "model.abc", nullptr, true, true, S_OK, ".out", false},
      {"accepted, capital extension, argument", "MODEL.ABC", "view", true, true, S_FALSE, ".view", false},
      {"rejected by the viewer", "model.abc", nullptr, true, true, E_FAIL, ".out", true},
      {"folder", "folder.abc", nullptr, true, true, S_OK, nullptr, true},
      {"missing file", "missing.abc", nullptr, true, true, S_OK, nullptr, true},
      {"no importer for the extension", "model.zzz", nullptr, true, true, S_OK, nullptr, true},
      {"importer fails", "model.rfl", nullptr, true, true, S_OK, nullptr, true},
      {"viewer without the open interface", "model.abc", nullptr, true, false, S_OK, nullptr, true},
      {"no viewer object", "model.abc", nullptr, false, false, S_OK, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what the previous row recorded, so that the call list below belongs to this row
    // alone.
    ViewerOpenStandInReset();
    ViewerOpenStandInSetAvailable(c.viewerObject, c.openInterface);
    ViewerOpenStandInSetResult(c.viewerResult);
    long liveStrings = OleStandInLiveStrings();
    bool flag = true;
    std::string path = Path(c.file);
    // File type 0 is the QRS one, yet it opens .abc files: the importer is picked by the extension
    // of the path, not by the file type that was asked.
    EXPECT_FALSE(addIn->ExtensionAt(0)->Open(ZString(path.c_str()), ZString(c.argument), nullptr, &flag));
    EXPECT_EQ(flag, c.flagAfter);
    EXPECT_EQ(OleStandInLiveStrings(), liveStrings);
    EXPECT_EQ(ViewerOpenStandInOutstandingReferences(), 0);
    std::vector<ViewerOpenCall> calls = ViewerOpenStandInCalls();
    if (c.opened == nullptr) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, Utf16(path + c.opened));
    EXPECT_EQ(calls[0].displayName, Utf16(c.file));
    // The third and fourth arguments must arrive as empty strings, not as null ones, hence two
    // checks for each.
    EXPECT_TRUE(calls[0].third.empty());
    EXPECT_FALSE(calls[0].thirdNull);
    EXPECT_TRUE(calls[0].fourth.empty());
    EXPECT_FALSE(calls[0].fourthNull);
    EXPECT_EQ(calls[0].fifth, 0);
    EXPECT_EQ(calls[0].sixth, 0);
  }
}

// The viewer calls Open through its binary interface: a string allocation that fails anywhere
// on the way is swallowed there, and what was taken is given back.
TEST_F(OpenTest, FailedAllocationsStayInsideOpen) {
  ImportAddIn* addIn = Init();
  ASSERT_NE(addIn, nullptr);
  ASSERT_GT(addIn->ExtensionCount(), 0u);
  const std::string path = Path("model.abc");
  bool reachedTheEnd = false;
  // Round n grants n string allocations and fails the next, so each round stops Open one step
  // later. The loop ends with the first round that needed no more than it was granted; 500 only
  // keeps it from running on, and the last expectation catches that case.
  for (int allowed = 0; allowed < 500 && !reachedTheEnd; ++allowed) {
    SCOPED_TRACE(allowed);
    ViewerOpenStandInReset();
    ViewerOpenStandInSetAvailable(true, true);
    ViewerOpenStandInSetResult(S_OK);
    const long liveStrings = OleStandInLiveStrings();
    // Both strings are built before the failure is armed, so that the count begins with the call
    // to Open.
    ZString file(path.c_str());
    ZString argument;
    bool flag = true;
    ZStringTestFailAllocationAfter(allowed);
    EXPECT_NO_THROW(EXPECT_FALSE(addIn->ExtensionAt(0)->Open(std::move(file), std::move(argument), nullptr, &flag)));
    // Called straight after Open, so that the checks below run without the limit; the result tells
    // whether this round got through without a refused allocation.
    reachedTheEnd = ZStringTestFailAllocationAfter(-1);
    EXPECT_EQ(OleStandInLiveStrings(), liveStrings);
    EXPECT_EQ(ViewerOpenStandInOutstandingReferences(), 0);
    if (reachedTheEnd) EXPECT_FALSE(flag) << "with every allocation granted the file opens";
  }
  EXPECT_TRUE(reachedTheEnd);
}

// A module path cut at the buffer's end would name a different folder: here the parent of the
// host's folder, which holds an importer. The host must refuse the cut path.
TEST(ImportHostPathTest, TruncatedModulePathDiscoversNothing) {
  // IsLoaded goes by file name, so a host left over from an earlier test would blur what this one
  // sees.
  ASSERT_FALSE(IsLoaded("ZelmoImport.DLL"));
  fs::path parent = fs::temp_directory_path() / ("importhost-long-" + std::to_string(getpid()));
  std::size_t parentLength = parent.string().size();
  // Keeps the fill length below well above zero; the subtraction is unsigned and would wrap for a
  // long temporary path.
  ASSERT_LT(parentLength, 200u);
  // Makes the folder's path exactly MAX_PATH long: with MAX_PATH 260 and a parent of 40
  // characters, 40 + 1 separator + 219 x's = 260. A cut at the buffer's end then falls in or right
  // after the x's, and the last separator left is the one behind the parent.
  fs::path deep = parent / std::string(MAX_PATH - 1 - parentLength, 'x');
  fs::create_directories(deep);
  fs::copy_file(ImporterFolder() / "zelmoimportabc.dll", parent / "zelmoimportabc.dll",
                fs::copy_options::overwrite_existing);
  fs::copy_file(ImporterFolder() / "ZelmoImport.DLL", deep / "ZelmoImport.DLL",
                fs::copy_options::overwrite_existing);
  ASSERT_GE((deep / "ZelmoImport.DLL").string().size(), static_cast<std::size_t>(MAX_PATH));
  {
    // The block unloads the host before its folder is deleted. The viewer is declared first so
    // that it outlives the host.
    ViewerSession viewer;
    LoadedHost host(deep / "ZelmoImport.DLL");
    ASSERT_TRUE(host.Loaded()) << dlerror();
    ImportAddIn* addIn = host.Init(&viewer.host);
    ASSERT_NE(addIn, nullptr);
    EXPECT_EQ(addIn->ExtensionCount(), 0u);
    EXPECT_TRUE(viewer.context.Registered().empty());
    EXPECT_FALSE(IsLoaded("zelmoimportabc.dll"));
    // No fixture cleans up here, so the add-in has to go before the host leaves scope.
    addIn->Destroy();
  }
  fs::remove_all(parent);
}

}  // namespace
