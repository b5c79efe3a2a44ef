// The host's pieces, linked in statically: path splitting, folder listing, importer loading and
// lookup, thread entries, file-type objects and the add-in object.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BstrText.h"
#include "CurrentHost.h"
#include "FileTypeExtension.h"
#include "ImportAddIn.h"
#include "ImporterRegistry.h"
#include "SplitPath.h"
#include "ZelmoImport.h"
#include "ole_control.h"
#include "viewer_fixture.h"
#include "win_paths.h"

namespace fs = std::filesystem;
using importhost::ImporterLibrary;
using importhost::ImporterRegistry;

namespace {

ZString Z(const std::string& text) { return ZString(text.c_str()); }

std::vector<std::string> Narrow(const std::vector<ZString>& texts) {
  std::vector<std::string> out;
  for (const ZString& text : texts) out.push_back(text.GetAsSTLString());
  return out;
}

// The decoys exist before the add-in is made, so a count of zero extensions does not come from an
// empty folder.
TEST(StaticHostTest, WithoutItsOwnModuleDiscoversNothing) {
  CreateDecoys();
  ViewerSession viewer;
  // Taken once the session exists, so that only strings left by the add-in can change the count.
  long liveStrings = OleStandInLiveStrings();
  // The add-in ends through its own Destroy, so the pointer needs a deleter that calls it in place
  // of delete.
  std::unique_ptr<ImportAddIn, void (*)(ImportAddIn*)> addIn(ZelmoInitAddIn(&viewer.host),
                                                             [](ImportAddIn* a) { a->Destroy(); });
  ASSERT_NE(addIn, nullptr);
  EXPECT_EQ(addIn->ExtensionCount(), 0u);
  EXPECT_TRUE(viewer.context.Registered().empty());
  EXPECT_FALSE(IsLoaded("zelmoimportabc.dll"));
  EXPECT_EQ(importhost::CurrentHost(), nullptr);
  EXPECT_EQ(OleStandInLiveStrings(), liveStrings);
}

TEST(SplitPathTest, SplitsIntoDriveFolderNameAndExtension) {
  struct Case {
    std::string path, drive, dir, name, ext;
  };
  // Too long for a folder or a file name. The path is then still kept whole in m_path, but all
  // four parts come back empty, even a short one such as ".dll".
  const std::string tooLong(300, 'n');
  // The extension starts at the last dot after the last separator: "archive.tar.gz" splits into
  // "archive.tar" and ".gz", while the dot in "/a.b/c" stays with the folder. Apart from the
  // overlong cases, the four parts joined in order give the path again.
  const Case cases[] = {
      {"/a/b/c.txt", "", "/a/b/", "c", ".txt"},
      {"", "", "", "", ""},
      {"name", "", "", "name", ""},
      {"/a.b/c", "", "/a.b/", "c", ""},
      {"/a/b/", "", "/a/b/", "", ""},
      {"/a/archive.tar.gz", "", "/a/", "archive.tar", ".gz"},
      {"C:\\x\\y.z", "C:", "\\x\\", "y", ".z"},
      {"/d/" + tooLong + ".dll", "", "", "", ""},
      {"/" + tooLong + "/x.dll", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    importhost::SplitPath parts(Z(c.path));
    EXPECT_EQ(parts.m_path, Z(c.path));
    EXPECT_EQ(parts.m_drive, Z(c.drive));
    EXPECT_EQ(parts.m_dir, Z(c.dir));
    EXPECT_EQ(parts.m_name, Z(c.name));
    EXPECT_EQ(parts.m_ext, Z(c.ext));
  }
}

// Gives each test a folder named after the process id, so that test processes running side by side
// do not share one. Tests in the same process reuse the name, so TearDown has to remove
// everything.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("importhost-list-" + std::to_string(getpid()));
    // Creates m_folder itself as well, which the files below need. An entry that is a folder but
    // ends in .dll takes part in the listing like a file.
    fs::create_directories(m_folder / "sub.dll");
    for (const char* name : {"a.dll", "B.DLL", "c.txt", "noext", "z.Dll"}) std::ofstream(m_folder / name) << "x";
  }
  void TearDown() override { fs::remove_all(m_folder); }
  std::string In(const char* name) const { return (m_folder / name).string(); }

  fs::path m_folder;
};

TEST_F(FolderTest, ListsEntriesByExtensionInSearchOrder) {
  struct Case {
    const char* label;
    std::vector<ZString> extensions;
    std::vector<std::string> expected;
  };
  // The expected order goes by character value, so "B.DLL" comes before "a.dll". An empty
  // extension list means no filtering, which is the only way "noext" gets listed.
  const Case cases[] = {
      {"dll, any case, folders too", {ZString("dll")}, {In("B.DLL"), In("a.dll"), In("sub.dll"), In("z.Dll")}},
      {"every entry", {}, {In("B.DLL"), In("a.dll"), In("c.txt"), In("noext"), In("sub.dll"), In("z.Dll")}},
      {"first match counts once", {ZString("TXT"), ZString("txt")}, {In("c.txt")}},
      {"no match", {ZString("abc")}, {}},
  };
  // Both spellings of the folder must give the same paths, so a trailing separator may not be
  // doubled.
  for (const char* folder : {"", "/"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (folder[0] ? " (trailing separator)" : ""));
      // The list starts with one entry to show that the search appends and does not clear. The
      // result therefore has to tell whether this call added anything, not whether the list is
      // non-empty.
      std::vector<ZString> paths{ZString("earlier")};
      bool grew = importhost::FindFilesByExtension(Z(m_folder.string() + folder), c.extensions, paths);
      EXPECT_EQ(grew, !c.expected.empty());
      std::vector<std::string> expected{"earlier"};
      expected.insert(expected.end(), c.expected.begin(), c.expected.end());
      EXPECT_EQ(Narrow(paths), expected);
    }
  }
}

TEST_F(FolderTest, ListsNothingForMissingEmptyOrOverlongFolders) {
  fs::create_directories(m_folder / "empty");
  std::vector<ZString> paths;
  EXPECT_FALSE(importhost::FindFilesByExtension(Z(In("missing")), {}, paths));
  EXPECT_FALSE(importhost::FindFilesByExtension(Z(In("empty")), {}, paths));
  EXPECT_FALSE(importhost::FindFilesByExtension(Z(m_folder.string() + "/" + std::string(260, 'f')), {}, paths));
  // Read straight after the overlong call, before another call can replace the thread's last
  // error.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_TRUE(paths.empty());
}

// The decoy files are made once for the whole suite, while each test gets its own session, add-in
// and registry.
class RegistryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CreateDecoys(); }
  void SetUp() override { m_liveStrings = OleStandInLiveStrings(); }
  // Runs before the members are destroyed, so strings that only their destructors would free count
  // as left over.
  void TearDown() override { EXPECT_EQ(OleStandInLiveStrings(), m_liveStrings); }
  bool Load(const char* file) {
    return m_registry->LoadImporter(Z((ImporterFolder() / file).string()), &m_viewer.host, &m_addIn);
  }

  long m_liveStrings = 0;
  ViewerSession m_viewer;
  ImportAddIn m_addIn;
  // Declared last and so destroyed first, while the add-in and the viewer host given to
  // LoadImporter still exist. Being held by pointer, it can also be destroyed in the middle of a
  // test.
  std::unique_ptr<ImporterRegistry> m_registry = std::make_unique<ImporterRegistry>();
};

TEST_F(RegistryTest, KeepsSoundImportersUnderTheirLowerCaseExtension) {
  struct Case {
    const char* file;
    bool registered;
  };
  // The files are loaded in this order into one registry, so each is judged with the earlier ones
  // already registered.
  const Case cases[] = {
      {"zelmoimportabc.dll", true},      {"zelmoimportdup.dll", false},   {"zelmoimportdot.dll", true},
      {"zelmoimportbadfilter.dll", false}, {"zelmoimportempty.dll", false}, {"zelmoimportnoread.dll", false},
      {"zelmoimportjunk.dll", false},    {"zelmoimportdir.dll", false},   {"zelmoimportmissing.dll", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Load(c.file), c.registered);
    EXPECT_EQ(IsLoaded(c.file), c.registered) << "a refused importer stays loaded";
  }
  // Two of the nine files are kept, and the add-in lists them in the order they were loaded.
  ASSERT_EQ(m_addIn.ExtensionCount(), 2u);
  EXPECT_EQ(m_addIn.ExtensionAt(0)->GetExtension(), ZString("abc"));
  EXPECT_EQ(m_addIn.ExtensionAt(1)->GetExtension(), ZString("dot"));
  EXPECT_EQ(m_addIn.ExtensionAt(1)->GetName(), ZString("DOT Importer Addin Extension"));
  EXPECT_EQ(m_viewer.context.Registered().size(), 2u);

  ImporterLibrary* abc = m_registry->FindImporter(ZString("abc"));
  ImporterLibrary* dot = m_registry->FindImporter(ZString("dot"));
  ASSERT_NE(abc, nullptr);
  ASSERT_NE(dot, nullptr);
  struct Lookup {
    const char* extension;
    ImporterLibrary* expected;
  };
  // One leading dot is dropped and case is ignored, so ".ABC" and "Abc" both find abc. A second
  // dot is not dropped, and the whole extension has to match, so "..dot", "ab" and "abcd" find
  // nothing.
  const Lookup lookups[] = {{".ABC", abc}, {"Abc", abc}, {".dot", dot}, {"DOT", dot}, {"", nullptr},
                            {".", nullptr}, {"..dot", nullptr}, {"ab", nullptr}, {"abcd", nullptr}};
  for (const Lookup& lookup : lookups) {
    EXPECT_EQ(m_registry->FindImporter(ZString(lookup.extension)), lookup.expected) << lookup.extension;
  }

  // This unloads the importers, so abc and dot must not be used afterwards.
  m_registry.reset();
  EXPECT_FALSE(IsLoaded("zelmoimportabc.dll"));
  EXPECT_FALSE(IsLoaded("zelmoimportdot.dll"));
}

TEST_F(RegistryTest, ReadFileGivesTheImportersResultOrNothing) {
  ASSERT_TRUE(Load("zelmoimportabc.dll"));
  ASSERT_TRUE(Load("zelmoimportreadfail.dll"));
  ImporterLibrary* abc = m_registry->FindImporter(ZString("abc"));
  ImporterLibrary* failing = m_registry->FindImporter(ZString("rfl"));
  ASSERT_NE(abc, nullptr);
  ASSERT_NE(failing, nullptr);
  // An empty second argument gives the suffix ".out"; a given one takes its place, so "view" gives
  // ".view".
  EXPECT_EQ(abc->CallReadFile(ZString("/m/a.abc"), ZString()), ZString("/m/a.abc.out"));
  EXPECT_EQ(abc->CallReadFile(ZString("/m/a.abc"), ZString("view")), ZString("/m/a.abc.view"));
  // Text outside the 16-bit range crosses as surrogate pairs and comes back whole.
  const wchar_t wide[] = L"/m/\U0001F600\u00E9.abc";
  EXPECT_EQ(abc->CallReadFile(ZString(wide), ZString()), ZString(std::wstring(wide) + L".out"));
  // A failed read and a library object with nothing loaded look the same to the caller: an empty
  // string.
  EXPECT_TRUE(failing->CallReadFile(ZString("/m/a.rfl"), ZString()).IsEmpty());
  EXPECT_TRUE(ImporterLibrary{}.CallReadFile(ZString("/m/a.abc"), ZString()).IsEmpty());
}

TEST_F(RegistryTest, LoadsAndLooksUpFromSeveralThreads) {
  std::atomic<bool> done{false};
  std::atomic<int> found{0};
  // Looks up without pause while both loaders change the registry. How often it succeeds depends
  // on timing, so found is not checked.
  std::thread reader([&] {
    while (!done.load()) {
      if (m_registry->FindImporter(ZString("qrs")) != nullptr) ++found;
    }
  });
  std::thread loaderA([&] { EXPECT_TRUE(Load("ZELMOIMPORTQ.DLL")); });
  std::thread loaderB([&] { EXPECT_TRUE(Load("zelmoimportabc.dll")); });
  loaderA.join();
  loaderB.join();
  // Has to come before the reader is joined, or its loop would never end.
  done = true;
  reader.join();
  EXPECT_NE(m_registry->FindImporter(ZString("QRS")), nullptr);
  EXPECT_NE(m_registry->FindImporter(ZString("abc")), nullptr);
  // The loaders may finish in either order, so only the number of extensions is checked, not their
  // positions.
  EXPECT_EQ(m_addIn.ExtensionCount(), 2u);
}

TEST(FindHostThreadEntryTest, PicksTheEntryForTheThread) {
  const DWORD self = GetCurrentThreadId();
  const DWORD other = self + 1000;
  HostContext context;
  // The second argument is the thread the entry stands for, which may differ from the id it is
  // stored under in a host's table.
  HostThreadEntry mine(&context, self);
  HostThreadEntry first(&context, 555);
  HostThreadEntry named(&context, 555);
  HostThreadEntry pointsOn(&context, 777);
  HostThreadEntry target(&context, 777);
  struct Slot {
    DWORD id;
    HostThreadEntry* entry;
  };
  struct Case {
    const char* label;
    std::vector<Slot> table;
    DWORD thread;
    HostThreadEntry* expected;
  };
  // A thread's stored entry is taken first; only the calling thread falls back on the first slot.
  // If the entry found stands for another thread that has a non-null entry, that one wins. In the
  // case with first and named, the first slot's id changes from 555 to self, so the search for 555
  // then reaches the second slot and returns named.
  const Case cases[] = {
      {"empty table", {}, self, nullptr},
      {"stored for the thread", {{999, &first}, {self, &mine}}, self, &mine},
      {"calling thread takes the first entry", {{555, &first}}, self, &first},
      {"calling thread, first entry null", {{555, nullptr}, {556, &first}}, self, nullptr},
      {"null entry stored for the calling thread", {{self, nullptr}}, self, nullptr},
      {"other thread without an entry", {{555, &first}}, other, nullptr},
      {"entry stands for a thread that has its own", {{self, &pointsOn}, {777, &target}}, self, &target},
      {"entry stands for a thread whose entry is null", {{self, &pointsOn}, {777, nullptr}}, self, &pointsOn},
      {"first entry names another entry", {{555, &first}, {555, &named}, {1, &mine}}, self, &named},
      {"first entry taken, its thread named", {{4242, &pointsOn}, {777, &target}}, self, &target},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A lookup can rewrite the table, so each case gets a host of its own.
    AddInHost host;
    for (const Slot& slot : c.table) ASSERT_TRUE(host.AddThreadEntry(slot.id, slot.entry));
    EXPECT_EQ(FindHostThreadEntry(&host, c.thread), c.expected);
  }
  AddInHost host;
  host.AddThreadEntry(555, &first);
  FindHostThreadEntry(&host, self);
  EXPECT_EQ(host.m_threadIds[0], self) << "the calling thread takes over the first id";
}

// Sets the model type flags, which the base constructor does not take. The base has already
// registered the object by then, so the flags only affect later calls to GetModelFilter.
class ModelFilterType : public FileTypeExtension {
 public:
  ModelFilterType(AddInHost* host, std::uint16_t modelTypes)
      : FileTypeExtension(host, ZString("Name"), ZString("ext"), ZString("Models|*.ext")) {
    m_modelTypes = modelTypes;
  }
};

TEST(FileTypeExtensionTest, RegistersWithTheCallingThreadsContextOutsideTheLock) {
  ViewerSession viewer;
  {
    ModelFilterType withExtension(&viewer.host, 7);
    // Without an extension the object is not registered, so the two objects leave one entry.
    FileTypeExtension withoutExtension(&viewer.host, ZString("Name"), ZString(), ZString());
    EXPECT_EQ(importhost::CurrentHost(), &viewer.host);
    std::vector<RegisteredFileType> registered = viewer.context.Registered();
    ASSERT_EQ(registered.size(), 1u);
    // The context holds the interface pointer, whose address can differ from that of the whole
    // object, hence the cast before comparing.
    EXPECT_EQ(registered[0].fileType, static_cast<FileTypeInterface*>(&withExtension));
    EXPECT_EQ(registered[0].text, ZString("ext"));
    EXPECT_FALSE(registered[0].isResourceText);
    EXPECT_FALSE(registered[0].hostLockHeld);
    EXPECT_TRUE(withExtension.GetOpenFilter().IsEmpty());  // no resource text
  }
  // Without a host or without an entry for the thread there is no context: nothing registers.
  AddInHost bare;
  ModelFilterType noEntry(&bare, 7);
  ModelFilterType noHost(nullptr, 7);
  // All the flags are set here, so the empty filter comes from the lack of a context.
  EXPECT_TRUE(noEntry.GetModelFilter().IsEmpty());
  EXPECT_TRUE(noHost.GetModelFilter().IsEmpty());
  // The entry of the object destroyed above is still listed, so its pointer must not be followed
  // here.
  EXPECT_EQ(viewer.context.Registered().size(), 1u);
}

TEST(FileTypeExtensionTest, ModelFilterFollowsTheModelTypeFlags) {
  ViewerSession viewer;
  struct Case {
    std::uint16_t modelTypes;
    int modelType;
    bool filtered;
  };
  // Flag 1 stands for model type 2, flag 2 for type 3 and flag 4 for type 1. With flags 7 all
  // three types give the filter, while types 0 and 4 match no flag.
  const Case cases[] = {
      {7, 1, true},  {7, 2, true},  {7, 3, true},  {7, 0, false}, {7, 4, false},
      {1, 2, true},  {1, 1, false}, {1, 3, false}, {2, 3, true},  {2, 2, false},
      {4, 1, true},  {4, 2, false}, {0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.modelTypes << " type " << c.modelType);
    ModelFilterType fileType(&viewer.host, c.modelTypes);
    // Set after the file type is made, since the filter depends on the model at the time of the
    // call.
    viewer.model.m_modelType = c.modelType;
    EXPECT_EQ(fileType.GetModelFilter(), c.filtered ? ZString("Models|*.ext") : ZString());
  }
  viewer.view.m_model = nullptr;
  ModelFilterType noModel(&viewer.host, 7);
  EXPECT_TRUE(noModel.GetModelFilter().IsEmpty());
}

TEST(FileTypeExtensionTest, KeepsTheHostItWasMadeFor) {
  ViewerSession first;
  ViewerSession second;
  second.view.m_model = nullptr;  // the second host's view has no model: no filter there
  ModelFilterType fileType(&first.host, 7);
  ModelFilterType later(&second.host, 7);
  // Making later moved the current host on to the second session. If fileType followed the current
  // host, it would meet the missing model there and return an empty filter.
  EXPECT_EQ(importhost::CurrentHost(), &second.host);
  EXPECT_EQ(fileType.GetModelFilter(), ZString("Models|*.ext"));
  importhost::SetCurrentHost(nullptr);
  EXPECT_EQ(fileType.GetModelFilter(), ZString("Models|*.ext"));
}

TEST(FileTypeInterfaceTest, DefaultsAnswerTheFrameworksValues) {
  // Overrides GetName alone, so the calls below reach the base class's own answers.
  struct Minimal : FileTypeInterface {
    ZString GetName() override { return ZString("n"); }
  } fileType;
  ZString in("in");
  // The out-arguments start with values other than the expected ones, so a default that does not
  // write them is noticed.
  bool flag = false;
  ZString text("stale");
  long long first = 9;
  int second = 9;
  EXPECT_TRUE(fileType.GetOpenFilter().IsEmpty());
  EXPECT_TRUE(fileType.GetExtension().IsEmpty());
  // Returns false and still sets the flag, so the result does not tell whether the out-argument
  // was written.
  EXPECT_FALSE(fileType.Operation3(in, in, in, &flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(fileType.Operation4(in, in, in, in, &text));
  EXPECT_TRUE(text.IsEmpty());
  text = ZString("stale");
  EXPECT_TRUE(fileType.Operation5(in, in, in, &text));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(fileType.Operation6());
  EXPECT_FALSE(fileType.Operation7(&first, &second));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(fileType.GetModelFilter().IsEmpty());
  EXPECT_FALSE(fileType.Operation9());
  EXPECT_FALSE(fileType.Operation10());
  EXPECT_FALSE(fileType.Operation13());
}

// Counts destructor calls in the caller's variable, which has to outlive the object.
class CountedExtension : public ImporterExtension {
 public:
  explicit CountedExtension(int& destroyed)
      : ImporterExtension(nullptr, ZString("X"), ZString("x"), ZString(), ZString("f")), m_destroyed(destroyed) {}
  ~CountedExtension() override { ++m_destroyed; }

 private:
  int& m_destroyed;
};

TEST(ImportAddInTest, DestroyDeletesEachFileTypeOnce) {
  int destroyed = 0;
  auto addIn = std::make_unique<ImportAddIn>();
  for (int i = 0; i < 3; ++i) addIn->AddExtension(std::make_unique<CountedExtension>(destroyed));
  // The three file types share one table entry; the table does not grow with each of them.
  EXPECT_EQ(addIn->EntryTable().ItemCount(), 1u);
  EXPECT_EQ(addIn->AddInOperation1(), 0);
  EXPECT_EQ(static_cast<AddInQueryInterface<1>&>(*addIn).Query(), 0);
  // Destroy ends the add-in's life itself, so the unique_ptr has to give it up first or it would
  // be deleted twice.
  addIn.release()->Destroy();
  EXPECT_EQ(destroyed, 3);
}

TEST(BstrTest, MakesNullForNoTextAndFreesOnce) {
  long liveStrings = OleStandInLiveStrings();
  {
    importhost::Bstr none = importhost::MakeBstr(ZString());
    importhost::Bstr empty = importhost::MakeEmptyBstr();
    importhost::Bstr text = importhost::MakeBstr(ZString("abc"));
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_NE(empty.Get(), nullptr);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(text.Length(), 3u);
    // Two and not three: the text-less ZString becomes a null pointer and allocates nothing, while
    // the empty BSTR is a real string of length 0.
    EXPECT_EQ(OleStandInLiveStrings(), liveStrings + 2);
    // The move hands the string over without allocating. Out() then frees "abc" as the new string
    // comes in, so the count stays at two.
    importhost::Bstr moved = std::move(text);
    *moved.Out() = SysAllocString(u"x");  // an out-argument replaces what was held
    EXPECT_EQ(OleStandInLiveStrings(), liveStrings + 2);
  }
  // The moved-from text must hold nothing by now, or its destructor would free a string that moved
  // had already taken over.
  EXPECT_EQ(OleStandInLiveStrings(), liveStrings);
}

}  // namespace
