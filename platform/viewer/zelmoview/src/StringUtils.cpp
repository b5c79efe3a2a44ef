/*
 * Resolves paths through std::filesystem in UTF-8, using the error-code overloads so that a failed
 * step falls back to a simpler form of the path.
 */
#include "StringUtils.h"

#include <filesystem>
#include <system_error>

#include "win_text.h"

std::wstring StringUtils::realpath(const std::wstring& path) {
  if (path.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path given(win::WideToUtf8(path));
  fs::path absolute = fs::absolute(given, error);
  if (error) absolute = given;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  if (error) resolved = absolute.lexically_normal();
  return win::Utf8ToWide(resolved.string());
}
