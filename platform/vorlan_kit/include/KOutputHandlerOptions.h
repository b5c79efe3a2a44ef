// Options object handed to an output handler. Its byte layout is fixed: plug-ins built against
// the kit read its members in place.
#pragma once

#include "vorlan_base.h"
#include "KitExport.h"

#include <cstddef>
#include <cstdint>

// Holds the settings and model pointers for an export as public data members at fixed offsets, so
// a plug-in can read them directly. Reserved arrays account for the bytes between the members, and
// the assertions below the class fail the build when a checked member or the total size changes.
class KBaseView;

class KIT_API KOutputHandlerOptions {
public:
    KOutputHandlerOptions();
    // Copies the raw pointers as they are, so both objects refer to the same view and model files.
    KOutputHandlerOptions(const KOutputHandlerOptions&) = default;
    KOutputHandlerOptions& operator=(const KOutputHandlerOptions&) = default;
    virtual ~KOutputHandlerOptions();

    KBaseView* m_view = nullptr;                          // 8
    unsigned char m_reserved16[64] = {};                  // 16
    // Segments with at least this many lines get one merged wire.
    std::int64_t m_wireMergeThreshold = 100;              // 80
    unsigned char m_reserved88[16] = {};                  // 88
    void* m_modelFileToWrite = nullptr;                   // 104
    // The odd length is intended: 112 + 41 = 153, the offset of the one-byte m_stlFlag, which
    // needs no alignment.
    unsigned char m_reserved112[41] = {};                 // 112
    bool m_stlFlag = false;                               // 153
    unsigned char m_reserved154[62] = {};                 // 154
    void* m_prcModelFile = nullptr;                       // 216
    unsigned char m_reserved224[20] = {};                 // 224
    std::int32_t m_prcCompression = 0;                    // 244
    unsigned char m_prcByte8 = 0;                         // 248
    unsigned char m_prcByte9 = 0;                         // 249
    bool m_nameFromUserData = false;                      // 250
    unsigned char m_reserved251[5] = {};                  // 251
    // Eight bytes wide and so aligned to 8; the five reserved bytes before it bring 251 up to 256.
    long long m_nameUserDataIndex = 0;                    // 256
    unsigned char m_prcByte3 = 0;                         // 264
    unsigned char m_reserved265[7] = {};                  // 265
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(KOutputHandlerOptions, m_view) == 8);
static_assert(offsetof(KOutputHandlerOptions, m_wireMergeThreshold) == 80);
static_assert(offsetof(KOutputHandlerOptions, m_modelFileToWrite) == 104);
static_assert(offsetof(KOutputHandlerOptions, m_stlFlag) == 153);
static_assert(offsetof(KOutputHandlerOptions, m_prcModelFile) == 216);
static_assert(offsetof(KOutputHandlerOptions, m_prcCompression) == 244);
static_assert(offsetof(KOutputHandlerOptions, m_prcByte8) == 248);
static_assert(offsetof(KOutputHandlerOptions, m_prcByte9) == 249);
static_assert(offsetof(KOutputHandlerOptions, m_nameFromUserData) == 250);
static_assert(offsetof(KOutputHandlerOptions, m_nameUserDataIndex) == 256);
static_assert(offsetof(KOutputHandlerOptions, m_prcByte3) == 264);
// The tail array ends at 265 + 7 = 272, a multiple of the 8-byte alignment, so no hidden padding
// follows.
static_assert(sizeof(KOutputHandlerOptions) == 272);
#pragma GCC diagnostic pop
