#include "KUtility.h"

#include <cwchar>

#include "vorlan.h"

namespace {

void CopyCut(const wchar_t* from, std::size_t count, wchar_t* to) {
    if (to == nullptr) return;
    if (count >= KUtility::PathBufferLength) count = KUtility::PathBufferLength - 1;
    std::wmemcpy(to, from, count);
    to[count] = L'\0';
}

}  // namespace

void KUtility::FindFileNameAndDirectory(const wchar_t* path, wchar_t* directory, wchar_t* fileName) {
    if (path == nullptr) path = L"";
    const std::size_t length = std::wcslen(path);
    std::size_t split = 0;  // first character of the file name
    for (std::size_t i = 0; i < length; ++i)
        if (path[i] == L'/' || path[i] == L'\\') split = i + 1;
    CopyCut(path, split, directory);
    CopyCut(path + split, length - split, fileName);
}

bool KUtility::FindFileNameExtension(const wchar_t* path, wchar_t* extension, std::size_t room) {
    if (extension == nullptr || room == 0) return false;
    extension[0] = L'\0';
    if (path == nullptr) return true;
    const std::size_t length = std::wcslen(path);
    std::size_t start = length;  // first character of the extension
    for (std::size_t i = length; i > 0; --i) {
        const wchar_t c = path[i - 1];
        if (c == L'/' || c == L'\\') break;
        if (c == L'.') {
            start = i;
            break;
        }
    }
    if (length - start >= room) return false;
    std::wmemcpy(extension, path + start, length - start);
    extension[length - start] = L'\0';
    return true;
}

void KUtility::FindContents(KKey segment, const char* filter, std::vector<KKey>& found) {
    KC_Open_Segment_By_Key(segment);
    KC_Begin_Contents_Search("...", filter);
    char type[64];
    KKey key = -1;
    while (KC_Find_Contents(type, &key))
        if (key != segment) found.push_back(key);
    KC_End_Contents_Search();
    KC_Close_Segment();
}
