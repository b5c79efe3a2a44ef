/*
 * Routes files to import or export handlers by extension and loads shared libraries that supply
 * such handlers. While a plug-in's create functions run, m_loading points at its record, so
 * registrations made on this manager in that time are also noted there. UnloadPlugins uses the
 * record to remove the map entries, then frees the handlers and closes the library last. The maps
 * hold plain pointers under lower-case extensions; the manager frees only handlers that came from
 * a plug-in's create functions.
 */
#include "KIOManager.h"

#include "KIOPlugin.h"
#include "KInputHandler.h"
#include "KOutputHandler.h"

#include <dlfcn.h>

namespace {

// Only A to Z change, so the other bytes of UTF-8 text pass through whatever the locale.
std::string Lower(const char* text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Candidate extensions of a file, longest first: every suffix after a dot of the base name.
std::vector<std::string> Extensions(const wchar_t* file) {
    std::vector<std::string> out;
    if (!file) return out;
    std::string name = KIOWideToUtf8(file);
    // The directory part goes first, so that a dot in a folder name does not start an extension.
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // "a.TAR.gz" gives "tar.gz" and then "gz"; a dot at the very end gives nothing.
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
        if (dot + 1 < name.size()) out.push_back(Lower(name.c_str() + dot + 1));
    return out;
}

template <typename Handler>
Handler* Lookup(const std::map<std::string, Handler*>& map, const char* extension) {
    if (!extension) return nullptr;
    auto it = map.find(Lower(extension));
    return it == map.end() ? nullptr : it->second;
}

template <typename Handler>
Handler* LookupFile(const std::map<std::string, Handler*>& map, const wchar_t* file) {
    // The longest registered suffix wins: with handlers for both "gz" and "tar.gz", "a.tar.gz"
    // goes to the second.
    for (const std::string& extension : Extensions(file)) {
        auto it = map.find(extension);
        if (it != map.end()) return it->second;
    }
    return nullptr;
}

}  // namespace

struct KIOManager::Plugin {
    void* module = nullptr;
    KIOFreeFunction free = nullptr;
    // What the create functions returned, to be handed back to free before the module closes.
    std::vector<void*> handlers;
    std::vector<KIORegistration> registrations;  // lower-case extensions
};

KIOManager::KIOManager() = default;

KIOManager::~KIOManager() { UnloadPlugins(); }

KIOManager* KIOManager::GetCurrentKIOManager() {
    // Never destroyed: handlers of plug-ins may still be in use while the process ends.
    static KIOManager* manager = new KIOManager;
    return manager;
}

bool KIOManager::RegisterInputHandler(const char* extension, KInputHandler* handler) {
    // The log takes every call, even one rejected below, with the extension as the caller spelled
    // it.
    m_registrations.push_back({KIORegistration::Direction::Input, extension ? extension : "", handler});
    if (!extension || !*extension || !handler) return false;
    std::string key = Lower(extension);
    // The last registration of an extension replaces the one before.
    m_inputHandlers[key] = handler;
    if (m_loading) m_loading->registrations.push_back({KIORegistration::Direction::Input, key, handler});
    return true;
}

bool KIOManager::RegisterOutputHandler(const char* extension, KOutputHandler* handler) {
    m_registrations.push_back({KIORegistration::Direction::Output, extension ? extension : "", handler});
    if (!extension || !*extension || !handler) return false;
    std::string key = Lower(extension);
    m_outputHandlers[key] = handler;
    if (m_loading) m_loading->registrations.push_back({KIORegistration::Direction::Output, key, handler});
    return true;
}

KInputHandler* KIOManager::GetInputHandler(const char* extension) const {
    return Lookup(m_inputHandlers, extension);
}

KOutputHandler* KIOManager::GetOutputHandler(const char* extension) const {
    return Lookup(m_outputHandlers, extension);
}

KInputHandler* KIOManager::FindInputHandlerForFile(const wchar_t* file) const {
    return LookupFile(m_inputHandlers, file);
}

KOutputHandler* KIOManager::FindOutputHandlerForFile(const wchar_t* file) const {
    return LookupFile(m_outputHandlers, file);
}

KFileIOResult KIOManager::LoadPlugin(const char* path) {
    m_lastLoadError.clear();
    if (!path || !*path) {
        m_lastLoadError = "no plug-in path";
        return KFileIOResult::LibraryNotLoadable;
    }
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // equal entry-point names of different plug-ins apart.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        m_lastLoadError = why ? why : "cannot load plug-in";
        return KFileIOResult::LibraryNotLoadable;
    }
    auto createInput = reinterpret_cast<KIOCreateFunction>(dlsym(module, "CreateInput"));
    auto createOutput = reinterpret_cast<KIOCreateFunction>(dlsym(module, "CreateOutput"));
    auto freeHandler = reinterpret_cast<KIOFreeFunction>(dlsym(module, "Free"));
    // All three entry points are required, even if the plug-in handles one direction only.
    if (!createInput || !createOutput || !freeHandler) {
        m_lastLoadError = std::string(path) + " lacks CreateInput, CreateOutput or Free";
        dlclose(module);
        return KFileIOResult::LibraryNotLoadable;
    }

    auto plugin = std::make_unique<Plugin>();
    plugin->module = module;
    plugin->free = freeHandler;
    // Must be set before the create calls and cleared after them, or registrations would be
    // credited to the wrong plug-in or to none.
    m_loading = plugin.get();
    // A null result means no handler for that direction; it is skipped and the load still
    // succeeds.
    for (KIOCreateFunction create : {createInput, createOutput})
        if (void* handler = create()) plugin->handlers.push_back(handler);
    m_loading = nullptr;
    m_plugins.push_back(std::move(plugin));
    return KFileIOResult::Success;
}

void KIOManager::UnloadPlugins() {
    // Last loaded first, so that a later plug-in's registrations go before an earlier one's.
    while (!m_plugins.empty()) {
        std::unique_ptr<Plugin> plugin = std::move(m_plugins.back());
        m_plugins.pop_back();
        for (const KIORegistration& r : plugin->registrations) {
            if (r.direction == KIORegistration::Direction::Input) {
                auto it = m_inputHandlers.find(r.extension);
                // The entry goes only if it still points to this plug-in's handler; an extension
                // since taken over by another handler stays.
                if (it != m_inputHandlers.end() && it->second == r.handler) m_inputHandlers.erase(it);
            } else {
                auto it = m_outputHandlers.find(r.extension);
                if (it != m_outputHandlers.end() && it->second == r.handler) m_outputHandlers.erase(it);
            }
        }
        // The free function and the handlers' code live in the module, so it must stay open until
        // the last handler is freed.
        for (void* handler : plugin->handlers) plugin->free(handler);
        dlclose(plugin->module);
    }
}

// A null name gives BadFileName and an extension without a handler gives Failure; otherwise the
// handler's own result is passed on.
KFileIOResult KIOManager::ImportFile(const wchar_t* file, KKey key, KInputHandlerOptions* options) {
    if (!file) return KFileIOResult::BadFileName;
    KInputHandler* handler = FindInputHandlerForFile(file);
    return handler ? handler->FileInputByKey(file, key, options) : KFileIOResult::Failure;
}

KFileIOResult KIOManager::ExportFile(const wchar_t* file, KKey key, KOutputHandlerOptions* options) {
    if (!file) return KFileIOResult::BadFileName;
    KOutputHandler* handler = FindOutputHandlerForFile(file);
    return handler ? handler->FileOutputByKey(file, key, options) : KFileIOResult::Failure;
}
