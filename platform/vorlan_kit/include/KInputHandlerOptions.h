// Options object handed to an input handler. Its byte layout is fixed: plug-ins built against
// the kit read and write its members in place.
#pragma once

#include "vorlan_base.h"
#include "KitExport.h"

#include <cstddef>
#include <cstdint>

// Holds the settings, pointers and callbacks of an import as public data members with default
// values, so a plug-in can reach them by offset without calling an accessor. Arrays named as
// reserved fill each gap between the members, and the assertions after the class stop the build
// when a checked member moves. A new member therefore has to be cut out of a reserved array, with
// the rest of that array resized so that everything behind it stays in place.
class KBaseView;
class KIOConnector;
class BREP_Topology;
class KTessellationSettings;

// Releases a model file that an import left to the caller and clears the caller's pointer;
// 0 when it was deleted.
typedef unsigned char (*KModelFileReleaseCallback)(void** modelFile);

// Shown a title and count names; writes the 0-based index of the chosen name, or -1 for the
// first, into index. Its result is not used.
typedef int (*KConfigurationChooser)(const char* title, int count, const char** names,
                                     int* index);

class KIT_API KInputHandlerOptions {
public:
    KInputHandlerOptions();
    // Copies member by member, so both objects then hold the same m_modelFile, m_topology and
    // other pointer values. Releasing the model file through one object clears only the pointer
    // passed in; the other keeps the stale address.
    KInputHandlerOptions(const KInputHandlerOptions&) = default;
    KInputHandlerOptions& operator=(const KInputHandlerOptions&) = default;
    // Being virtual, it puts a hidden table pointer in bytes 0 to 7, which is why m_view starts at
    // 8. The assertions check data only and would not notice an added or reordered virtual
    // function.
    virtual ~KInputHandlerOptions();

    KBaseView* m_view = nullptr;                                         // 8
    // Reserved sizes follow from the neighbours' offsets: this one starts at 16 and the connector
    // must be at 56, so it takes 56 - 16 = 40 bytes. They are zeroed like any other member.
    unsigned char m_reserved16[40] = {};                                 // 16
    KIOConnector* m_connector = nullptr;                                 // 56
    KTessellationSettings* m_tessellationSettings = nullptr;             // 64
    unsigned char m_reserved72[48] = {};                                 // 72
    void* m_modelFile = nullptr;                                         // 120
    bool m_importerDeletesModelFile = false;                             // 128
    unsigned char m_reserved129[7] = {};                                 // 129
    KIOConnector* m_markupConnector = nullptr;                           // 136
    BREP_Topology* m_topology = nullptr;                                 // 144
    bool m_skipTopology = false;                                         // 152
    bool m_connectFaces = true;                                          // 153
    bool m_loadOnly = false;                                             // 154
    bool m_optimizeTree = false;                                         // 155
    bool m_computeBrepProperties = false;                                // 156
    unsigned char m_reserved157[3] = {};                                 // 157
    KConfigurationChooser m_configurationChooser = nullptr;              // 160
    bool m_importAttributes = true;                                      // 168
    unsigned char m_reserved169[7] = {};                                 // 169
    // A result of 0 means the file was deleted, so a plain truth test on it reads backwards. Null
    // by default, so it needs a check before the call.
    KModelFileReleaseCallback m_modelFileReleaseCallback = nullptr;      // 176
    bool m_importHiddenItems = false;                                    // 184
    // One byte wide despite its name. A two-byte type would be aligned to 186, push the reserved
    // pair to 188 and m_targetUnit to 192, and fail the assertions.
    unsigned char m_loadOptionWord = 0;                                  // 185
    unsigned char m_reserved186[2] = {};                                 // 186
    float m_targetUnit = 0.0f;                                           // 188
    bool m_recentreLargeCoordinates = false;                             // 192
    unsigned char m_reserved193[7] = {};                                 // 193
    // Starts at -1, so clearing the object to zero bytes does not restore the defaults;
    // m_connectFaces and m_importAttributes start as true as well.
    KKey m_previousImportKey = -1;                                       // 200
    unsigned char m_reserved208[6] = {};                                 // 208
    unsigned char m_loadOptionByte = 0;                                  // 214
    unsigned char m_reserved215[29] = {};                                // 215
    std::int32_t m_precisionMode = 0;                                    // 244
    bool m_usedDoublePrecision = false;                                  // 248
    bool m_hiddenItemsToLoader = false;                                  // 249
    unsigned char m_reserved250[6] = {};                                 // 250
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(KInputHandlerOptions, m_view) == 8);
static_assert(offsetof(KInputHandlerOptions, m_connector) == 56);
static_assert(offsetof(KInputHandlerOptions, m_tessellationSettings) == 64);
static_assert(offsetof(KInputHandlerOptions, m_modelFile) == 120);
static_assert(offsetof(KInputHandlerOptions, m_importerDeletesModelFile) == 128);
static_assert(offsetof(KInputHandlerOptions, m_markupConnector) == 136);
static_assert(offsetof(KInputHandlerOptions, m_topology) == 144);
static_assert(offsetof(KInputHandlerOptions, m_skipTopology) == 152);
static_assert(offsetof(KInputHandlerOptions, m_connectFaces) == 153);
static_assert(offsetof(KInputHandlerOptions, m_loadOnly) == 154);
static_assert(offsetof(KInputHandlerOptions, m_optimizeTree) == 155);
static_assert(offsetof(KInputHandlerOptions, m_computeBrepProperties) == 156);
static_assert(offsetof(KInputHandlerOptions, m_configurationChooser) == 160);
static_assert(offsetof(KInputHandlerOptions, m_importAttributes) == 168);
static_assert(offsetof(KInputHandlerOptions, m_modelFileReleaseCallback) == 176);
static_assert(offsetof(KInputHandlerOptions, m_importHiddenItems) == 184);
static_assert(offsetof(KInputHandlerOptions, m_loadOptionWord) == 185);
static_assert(offsetof(KInputHandlerOptions, m_targetUnit) == 188);
static_assert(offsetof(KInputHandlerOptions, m_recentreLargeCoordinates) == 192);
static_assert(offsetof(KInputHandlerOptions, m_previousImportKey) == 200);
static_assert(offsetof(KInputHandlerOptions, m_loadOptionByte) == 214);
static_assert(offsetof(KInputHandlerOptions, m_precisionMode) == 244);
static_assert(offsetof(KInputHandlerOptions, m_usedDoublePrecision) == 248);
static_assert(offsetof(KInputHandlerOptions, m_hiddenItemsToLoader) == 249);
// The last reserved array ends at 250 + 6 = 256. Spelling out these tail bytes also keeps a
// derived class from placing its own members in them.
static_assert(sizeof(KInputHandlerOptions) == 256);
#pragma GCC diagnostic pop
