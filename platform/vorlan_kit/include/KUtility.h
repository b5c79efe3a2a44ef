// Small helpers of the kit's C++ layer.
#pragma once

#include "KitExport.h"

#include <cstddef>
#include <vector>

#include "vorlan_base.h"

class KBaseView;

class KIT_API KUtility {
public:
    // Room, in wide characters with the terminating zero, of each buffer that
    // FindFileNameAndDirectory fills; longer parts are cut to fit.
    static constexpr std::size_t PathBufferLength = 4096;

    // Splits a path at its last '/' (or '\\'): the directory with its separator goes to the
    // second argument, the file name with its extension to the third. A null buffer is skipped.
    static void FindFileNameAndDirectory(const wchar_t* path, wchar_t* directory, wchar_t* fileName);

    // The extension of the file name (after its last '.', without it; empty for none) into a
    // buffer of `room` wide characters with the terminating zero. False, with an empty buffer,
    // when it does not fit.
    static bool FindFileNameExtension(const wchar_t* path, wchar_t* extension, std::size_t room);

    // Keys of the items of the given types (a contents-search filter such as "segment") in the
    // segment and everything below it, in search order; the segment itself is not among them.
    static void FindContents(KKey segment, const char* filter, std::vector<KKey>& found);

    // Room, in bytes with the terminating zero, of each text buffer of DecipherTextureString;
    // longer values are cut to fit.
    static constexpr std::size_t TextureTextLength = 64;

    // Splits a texture definition ("source = image 0, parameterization source = uv, modulate,
    // tiling = repeat, decal, ...") into its parts; each buffer or flag may be null. The
    // application text is "decal + modulate", "decal" or "modulate" from those flags ("no
    // modulate" clears modulate), empty with neither.
    static void DecipherTextureString(const char* definition, char* source, bool* downsampling,
                                      bool* downsamplingSet, char* parameterization, char* interpolation,
                                      char* decimation, char* layout, char* tiling, bool* valueScaleSet,
                                      bool* modulate, char* valueScale, bool* modulateSet, char* application);

    // Whether a matrix value keeps its meaning as a float: finite and small enough; translations
    // (isTranslation) must also keep sub-centimetre steps, so their bound is lower.
    static bool IsSafeForSinglePrecision(double value, bool isTranslation = false);
    static bool IsSafeForSinglePrecision(int count, const double* values, bool isTranslation = false);

    // The keys from the segment up through its owners, innermost first, to the view's scene
    // segment (or the root when the segment lies outside the scene), at most `room` of them;
    // answers their number (0 for an unknown key or no room).
    static int CalculateKeyPath(KKey key, KBaseView* view, KKey* keys, int room);

    // The value of one user option of the segment (quoting resolved) into a buffer of `room`
    // bytes; false, with an empty buffer, when the segment has none or it does not fit.
    static bool ShowOneUserOption(KKey segment, const char* which, char* value, std::size_t room);
};
