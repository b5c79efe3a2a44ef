// The I/O manager: handlers by file extension, plug-in loading and dispatch of requests.
#pragma once

#include "KIOTypes.h"
#include "KitExport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class KInputHandler;
class KOutputHandler;

// One registration call, kept in order (duplicates included).
struct KIORegistration {
    enum class Direction { Input, Output };
    Direction direction = Direction::Input;
    std::string extension;  // as given
    const void* handler = nullptr;  // the KInputHandler or KOutputHandler given
};

class KIT_API KIOManager {
public:
    KIOManager();
    ~KIOManager();
    KIOManager(const KIOManager&) = delete;
    KIOManager& operator=(const KIOManager&) = delete;

    // The process-wide manager; it lives until the process ends.
    static KIOManager* GetCurrentKIOManager();

    // A later registration of an extension replaces the earlier handler. Extensions are
    // compared without regard to case. False for a null extension or handler.
    bool RegisterInputHandler(const char* extension, KInputHandler* handler);
    bool RegisterOutputHandler(const char* extension, KOutputHandler* handler);
    KInputHandler* GetInputHandler(const char* extension) const;
    KOutputHandler* GetOutputHandler(const char* extension) const;

    const std::vector<KIORegistration>& GetRegistrationLog() const { return m_registrations; }
    void ClearRegistrationLog() { m_registrations.clear(); }

    // Loads a .kio by path and calls its CreateInput and CreateOutput. Success, or
    // LibraryNotLoadable when the file cannot be loaded or lacks CreateInput, CreateOutput or
    // Free. The handlers stay until UnloadPlugins or the manager's end.
    KFileIOResult LoadPlugin(const char* path);
    // Forgets every plug-in's registrations, destroys its handlers with its Free and unloads it.
    void UnloadPlugins();
    // Why the last LoadPlugin failed (empty after a success).
    const std::string& GetLastLoadError() const { return m_lastLoadError; }

    // Dispatch by the file's extension: the longest registered suffix after a dot of the
    // file's base name ("x.asm.1" tries "asm.1", then "1"). Failure without a handler.
    KFileIOResult ImportFile(const wchar_t* file, KKey key, KInputHandlerOptions* options = nullptr);
    KFileIOResult ExportFile(const wchar_t* file, KKey key, KOutputHandlerOptions* options = nullptr);
    KInputHandler* FindInputHandlerForFile(const wchar_t* file) const;
    KOutputHandler* FindOutputHandlerForFile(const wchar_t* file) const;

private:
    struct Plugin;
    std::map<std::string, KInputHandler*> m_inputHandlers;
    std::map<std::string, KOutputHandler*> m_outputHandlers;
    std::vector<KIORegistration> m_registrations;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    Plugin* m_loading = nullptr;  // the plug-in whose handlers are registering now
    std::string m_lastLoadError;
};
