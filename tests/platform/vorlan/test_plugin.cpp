// A tiny I/O plug-in: reads any file of its types by writing the file name as a user option
// under the key, and counts in the kit's database how many of its handlers were freed.
#include "vorlan_kit.h"

#include <string>

namespace {

// One class serves both directions, so an object has two handler bases. The exported functions
// below must agree on which of them a void pointer stands for.
class TestPluginHandler : public KInputHandler, public KOutputHandler {
public:
    TestPluginHandler() { m_inputFlags = 2; }
    // Deleting a handler adds one to the freed option in /plugin_log; a missing option counts as
    // 0. The destructor calls the kit, so the database must still be usable when a handler is
    // deleted.
    ~TestPluginHandler() override {
        KC_Open_Segment("/plugin_log");
        char value[64] = {};
        int freed = KC_Show_One_User_Option("freed", value, sizeof value) ? std::stoi(value) : 0;
        KC_Set_User_Options(("freed = " + std::to_string(freed + 1)).c_str());
        KC_Close_Segment();
    }

    const char* GetInputName() override { return "TestPluginHandler"; }
    void RegisterInputHandlerTypes() override {
        // The list repeats tst and writes TST2 in capitals, so registration meets a duplicate and
        // an extension in mixed case.
        for (const char* extension : {"tst", "TST2", "tst"})
            KIOManager::GetCurrentKIOManager()->RegisterInputHandler(extension, this);
    }
    using KInputHandler::FileInputByKey;
    // Both refusals come before SetStartingInput, so a refused call reports neither a start nor an
    // end.
    KFileIOResult FileInputByKey(const wchar_t* name, KKey key, KInputHandlerOptions*) override {
        if (!name) return KFileIOResult::BadFileName;
        if (key == -1) return KFileIOResult::Failure;
        SetStartingInput(name);
        KC_Open_Segment_By_Key(key);
        // The backquotes keep a file name with a comma or an equals sign together as one option
        // value.
        std::string option = "imported = `" + KIOWideToUtf8(name) + "`";
        KC_Set_User_Options(option.c_str());
        KC_Close_Segment();
        ReportInputProgress("read");
        ReportInputPercentProgress(0.5f);
        SetFinishedInput();
        return KFileIOResult::Success;
    }
    const char* GetInputTypesString() override { return "tst;tst2"; }

    const char* GetOutputName() override { return "TestPluginHandler"; }
    void RegisterOutputHandlerTypes() override {
        KIOManager::GetCurrentKIOManager()->RegisterOutputHandler("tsto", this);
    }
    using KOutputHandler::FileOutputByKey;
    // Writes no file: it only reports start and finish, and ignores the key.
    KFileIOResult FileOutputByKey(const wchar_t* name, KKey, KOutputHandlerOptions*) override {
        SetStartingOutput(name);
        SetFinishedOutput();
        return KFileIOResult::Success;
    }
    const char* GetOutputTypesString() override { return "tsto"; }
};

}  // namespace

// C linkage keeps the function names unmangled so that they can be looked up by name, and default
// visibility exports them even if the library is built with hidden symbols.
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT void* CreateInput() {
    auto* handler = new TestPluginHandler;
    handler->RegisterInputHandlerTypes();
    return static_cast<KInputHandler*>(handler);
}

// The pointer is converted to KInputHandler here as well, because Free turns the void pointer back
// into that type. The KOutputHandler base may lie at another address.
PLUGIN_EXPORT void* CreateOutput() {
    auto* handler = new TestPluginHandler;
    handler->RegisterOutputHandlerTypes();
    return static_cast<KInputHandler*>(handler);
}

PLUGIN_EXPORT void* CreateConnector() { return nullptr; }

// The cast must name the base that the create functions converted to. Null is accepted, which
// covers what CreateConnector returns.
PLUGIN_EXPORT void Free(void* handler) {
    if (handler) delete static_cast<KInputHandler*>(handler);
}
