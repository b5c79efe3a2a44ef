/*
 * Checks the layer above the segment database: result code numbers, option defaults, the event
 * logs kept by the handler bases, the registry that maps file extensions to handlers, and plug-in
 * loading. RecordingHandler feeds the base classes' report methods, and the tests read the logs
 * back through the same bases. Most tests build their own manager and need no database, so they
 * run without a fixture. The plug-in test uses KitTest and the shared manager, because its handler
 * writes into the segment tree.
 */
#include "kit_fixture.h"
#include "vorlan_kit.h"
#include "vorlan_kit_testing.h"

#include <cstring>

namespace {

// A handler that reports like a real one, to read the base's event log.
class RecordingHandler : public KInputHandler, public KOutputHandler {
public:
    const char* GetInputName() override { return "RecordingHandler"; }
    void RegisterInputHandlerTypes() override {}
    using KInputHandler::FileInputByKey;
    // Reports one event of each kind in a fixed order, which the event log test checks by index.
    // The using-declaration above keeps other base overloads of this name visible, since an
    // override alone would hide them.
    KFileIOResult FileInputByKey(const wchar_t* name, KKey key, KInputHandlerOptions*) override {
        SetStartingInput(name);
        ReportInputProgress("Importing.");
        ReportInputPercentProgress(0.25f);
        SetFinishedInput();
        lastKey = key;
        return KFileIOResult::Success;
    }
    const char* GetInputTypesString() override { return ""; }
    const char* GetOutputName() override { return "RecordingHandler"; }
    void RegisterOutputHandlerTypes() override {}
    const char* GetOutputTypesString() override { return ""; }
    // Holds the key of the last import, so that a test can see which key the manager passed on. It
    // is -1 until an import has run.
    KKey lastKey = -1;
};

using Kind = KIOEvent::Kind;

// Reads an option from a segment in the database, not from the plug-in, so it still works after
// the plug-in has been unloaded. The buffer starts zeroed, so the result is an empty string if
// nothing is written to it.
std::string PluginLogOption(const char* name) {
    KC_Open_Segment("/plugin_log");
    char value[64] = {};
    KC_Show_One_User_Option(name, value, sizeof value);
    KC_Close_Segment();
    return value;
}

}  // namespace

// A result passes between host and plug-in as a plain number. Renumbering the enumerators, or
// closing the gap between 3 and 5, would change the meaning of results from a plug-in built
// earlier.
TEST(KitLayerTest, ResultCodesHaveTheirNumbers) {
    EXPECT_EQ(static_cast<int>(KFileIOResult::Success), 1);
    EXPECT_EQ(static_cast<int>(KFileIOResult::VersionFailure), 2);
    EXPECT_EQ(static_cast<int>(KFileIOResult::Failure), 3);
    EXPECT_EQ(static_cast<int>(KFileIOResult::BadFileName), 5);
    EXPECT_EQ(static_cast<int>(KFileIOResult::LibraryNotLoadable), 8);
}

TEST(KitLayerTest, InputOptionsDefaults) {
    KInputHandlerOptions o;
    EXPECT_TRUE(o.m_importAttributes);
    EXPECT_TRUE(o.m_connectFaces);
    EXPECT_EQ(o.m_previousImportKey, -1);
    EXPECT_EQ(o.m_precisionMode, 0);
    EXPECT_EQ(o.m_view, nullptr);
    EXPECT_EQ(o.m_tessellationSettings, nullptr);
    EXPECT_EQ(o.m_modelFile, nullptr);
    EXPECT_EQ(o.m_configurationChooser, nullptr);
    EXPECT_EQ(o.m_modelFileReleaseCallback, nullptr);
    EXPECT_FALSE(o.m_loadOnly || o.m_optimizeTree || o.m_skipTopology || o.m_importerDeletesModelFile ||
                 o.m_computeBrepProperties || o.m_importHiddenItems || o.m_recentreLargeCoordinates ||
                 o.m_usedDoublePrecision || o.m_hiddenItemsToLoader);
    EXPECT_EQ(o.m_targetUnit, 0.0f);
    // A plug-in reads the bytes in place: the defaults sit at their offsets.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&o);
    // Two flags default to true, and these are the two bytes expected to be 1. A field inserted,
    // removed or resized before them would move them and fail here, even though the checks by
    // member name still passed.
    EXPECT_EQ(bytes[153], 1);
    EXPECT_EQ(bytes[168], 1);
    long long previous;
    // Copying the bytes out avoids reading them through a pointer of another type. The eight bytes
    // from offset 200 must give the -1 of the previous import key.
    std::memcpy(&previous, bytes + 200, sizeof previous);
    EXPECT_EQ(previous, -1);
    for (int offset : {16, 72, 129, 157, 169, 186, 193, 208, 215, 250})
        EXPECT_EQ(bytes[offset], 0) << offset;
}

TEST(KitLayerTest, OutputOptionsDefaults) {
    KOutputHandlerOptions o;
    EXPECT_EQ(o.m_view, nullptr);
    EXPECT_EQ(o.m_wireMergeThreshold, 100);
    EXPECT_EQ(o.m_modelFileToWrite, nullptr);
    EXPECT_EQ(o.m_prcModelFile, nullptr);
    EXPECT_EQ(o.m_prcCompression, 0);
    EXPECT_FALSE(o.m_stlFlag || o.m_nameFromUserData);
    EXPECT_EQ(o.m_nameUserDataIndex, 0);
    EXPECT_EQ(o.m_prcByte3 + o.m_prcByte8 + o.m_prcByte9, 0);
    KOutputHandlerOptions copy = o;
    EXPECT_EQ(copy.m_wireMergeThreshold, 100);
}

TEST(KitLayerTest, HandlerBasesRecordEveryReportInOrder) {
    RecordingHandler h;
    EXPECT_EQ(h.FileInputByKey(L"/m/\u00e9t\u00e9.prc", 7, nullptr), KFileIOResult::Success);
    const KIOEventLog& in = h.GetInputEvents();
    ASSERT_EQ(in.size(), 4u);
    EXPECT_EQ(in[0].kind, Kind::Starting);
    // The wide name is logged as UTF-8, so the single character U+00E9 becomes the two bytes C3
    // A9.
    EXPECT_EQ(in[0].text, "/m/\xc3\xa9t\xc3\xa9.prc");
    EXPECT_EQ(in[1].kind, Kind::Text);
    EXPECT_EQ(in[1].text, "Importing.");
    EXPECT_EQ(in[2].kind, Kind::Percent);
    EXPECT_EQ(in[2].fraction, 0.25f);
    EXPECT_EQ(in[3].kind, Kind::Finished);

    h.SetStartingOutput(L"out.prc");
    // A null message still makes an event, with empty text, so the log has four entries and the
    // later indexes hold.
    h.ReportOutputProgress(nullptr);
    h.ReportOutputPercentProgress(1.0f);
    h.SetFinishedOutput();
    const KIOEventLog& out = h.GetOutputEvents();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].text, "out.prc");
    EXPECT_EQ(out[1].text, "");
    EXPECT_EQ(out[2].fraction, 1.0f);
    EXPECT_EQ(out[3].kind, Kind::Finished);
    // The two logs are separate, and a copy keeps what was recorded.
    RecordingHandler copy = h;
    EXPECT_EQ(copy.GetInputEvents().size(), 4u);
    h.ClearInputEvents();
    EXPECT_TRUE(h.GetInputEvents().empty());
    EXPECT_EQ(h.GetOutputEvents().size(), 4u);

    // The bases read and write nothing themselves.
    EXPECT_EQ(h.FileOutputByKey(L"x.prc", 1, nullptr), KFileIOResult::Failure);
    KKey image = -1;
    EXPECT_EQ(h.FileInputToImageKey(L"x.png", &image), KFileIOResult::Failure);
}

TEST(KitLayerTest, ManagerKeepsEveryRegistrationAndLooksUpWithoutCase) {
    KIOManager manager;
    RecordingHandler a, b;
    // Seven calls follow: five are accepted and two are refused for a null argument. The log has
    // seven entries because refused calls are recorded too, as is the repeated "asm".
    EXPECT_TRUE(manager.RegisterInputHandler("asm", &a));
    EXPECT_TRUE(manager.RegisterInputHandler("ASM.1", &a));
    EXPECT_TRUE(manager.RegisterInputHandler("asm", &a));
    EXPECT_TRUE(manager.RegisterInputHandler("1", &b));
    EXPECT_TRUE(manager.RegisterOutputHandler("PRC", &b));
    EXPECT_FALSE(manager.RegisterInputHandler(nullptr, &a));
    EXPECT_FALSE(manager.RegisterInputHandler("x", nullptr));

    const auto& log = manager.GetRegistrationLog();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].extension, "asm");
    EXPECT_EQ(log[1].extension, "ASM.1");
    EXPECT_EQ(log[2].extension, "asm");
    EXPECT_EQ(log[4].direction, KIORegistration::Direction::Output);
    // The handler has two bases, so its output part can lie at another address than the object
    // itself. The cast to KOutputHandler must come before the one to void, or the comparison could
    // use the wrong address.
    EXPECT_EQ(log[4].handler, static_cast<const void*>(static_cast<KOutputHandler*>(&b)));

    EXPECT_EQ(manager.GetInputHandler("Asm"), &a);
    EXPECT_EQ(manager.GetInputHandler("stl"), nullptr);
    EXPECT_EQ(manager.GetOutputHandler("prc"), static_cast<KOutputHandler*>(&b));
    // The longest registered suffix wins: "asm.1" before "1".
    EXPECT_EQ(manager.FindInputHandlerForFile(L"/d/part.v2.ASM.1"), &a);
    // This name ends in "1" but not in "asm.1", so the shorter suffix decides. In the next check
    // the only dot belongs to a directory, which gives no extension.
    EXPECT_EQ(manager.FindInputHandlerForFile(L"/d/part.v2.1"), &b);
    EXPECT_EQ(manager.FindInputHandlerForFile(L"/d.asm/part"), nullptr);

    EXPECT_EQ(manager.ImportFile(L"model.asm", 42), KFileIOResult::Success);
    EXPECT_EQ(a.lastKey, 42);
    EXPECT_EQ(manager.ImportFile(L"model.step", 42), KFileIOResult::Failure);
    EXPECT_EQ(manager.ImportFile(nullptr, 42), KFileIOResult::BadFileName);
    manager.ClearRegistrationLog();
    EXPECT_TRUE(manager.GetRegistrationLog().empty());
    // Clearing the log forgets only the history; the registered handlers can still be looked up.
    EXPECT_EQ(manager.GetInputHandler("asm"), &a);
}

TEST(KitLayerTest, UniqueIdsCountUpAcrossTheProcess) {
    // The counter is shared by the whole process, so the test sets it first instead of relying on
    // what ran before. The number given is the next one handed out.
    vorlan::testing::ResetUniqueID(7);
    EXPECT_EQ(KDB::GetUniqueID(), 7);
    EXPECT_EQ(KDB::GetUniqueID(), 8);
    EXPECT_EQ(KDB::GetUniqueID(), 9);
}

TEST_F(KitTest, PluginLoadsRegistersImportsAndIsFreed) {
    KIOManager* manager = KIOManager::GetCurrentKIOManager();
    ASSERT_EQ(manager, KIOManager::GetCurrentKIOManager());
    // The current manager is one shared object that outlives a test, so older entries have to go
    // before the log is checked by index.
    manager->ClearRegistrationLog();
    ASSERT_EQ(manager->LoadPlugin(KIT_TEST_PLUGIN), KFileIOResult::Success) << manager->GetLastLoadError();

    const auto& log = manager->GetRegistrationLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].extension, "tst");
    EXPECT_EQ(log[1].extension, "TST2");
    EXPECT_EQ(log[2].extension, "tst");
    EXPECT_EQ(log[3].extension, "tsto");
    EXPECT_EQ(log[3].direction, KIORegistration::Direction::Output);

    // The plug-in registered this extension as "TST2", and the lookup ignores case.
    KInputHandler* input = manager->GetInputHandler("tst2");
    ASSERT_NE(input, nullptr);
    EXPECT_STREQ(input->GetInputName(), "TestPluginHandler");
    EXPECT_EQ(input->GetInputFlags(), 2);
    // Type information is shared with the plug-in, so its handler is seen as both bases.
    EXPECT_NE(dynamic_cast<KOutputHandler*>(input), nullptr);

    KKey target = KC_Create_Segment("/target");
    EXPECT_EQ(manager->ImportFile(L"/data/model.TST2", target), KFileIOResult::Success);
    // The handler receives the file name with its case unchanged; only the extension lookup
    // ignores case.
    EXPECT_EQ(vorlan::testing::DumpTree(target),
              "segment \"target\"\n  user option \"imported\" = \"/data/model.TST2\"\n");
    const KIOEventLog& events = input->GetInputEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, "/data/model.TST2");
    EXPECT_EQ(events[1].text, "read");
    EXPECT_EQ(events[3].kind, Kind::Finished);
    EXPECT_EQ(manager->ExportFile(L"out.tsto", target), KFileIOResult::Success);

    // Unloading also removes the registrations. The input pointer and the events reference belong
    // to the plug-in's handler, so they must not be used below this call.
    manager->UnloadPlugins();
    EXPECT_EQ(manager->GetInputHandler("tst"), nullptr);
    EXPECT_EQ(manager->GetOutputHandler("tsto"), nullptr);
    EXPECT_EQ(PluginLogOption("freed"), "2");
    manager->ClearRegistrationLog();
}

TEST(KitLayerTest, PluginThatCannotBeUsedIsNotLoadable) {
    // A local manager keeps the failed loads and their error text away from the shared one.
    KIOManager manager;
    EXPECT_EQ(manager.LoadPlugin("/nonexistent/plugin.kio"), KFileIOResult::LibraryNotLoadable);
    EXPECT_FALSE(manager.GetLastLoadError().empty());
    // A library without the plug-in entry points.
    EXPECT_EQ(manager.LoadPlugin(KIT_KIT_LIBRARY), KFileIOResult::LibraryNotLoadable);
    // This library does load, so the failure comes from the missing entry point, and the error
    // text has to name it.
    EXPECT_NE(manager.GetLastLoadError().find("CreateInput"), std::string::npos);
    EXPECT_EQ(manager.LoadPlugin(nullptr), KFileIOResult::LibraryNotLoadable);
}
