#include "KUtility.h"

#include <cwchar>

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
