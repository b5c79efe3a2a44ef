#include "SplitPath.h"

#include "win_paths.h"

namespace importhost {

SplitPath::SplitPath(const ZString& path) : m_path(path) {
  const wchar_t* text = path.GetAsWChar_T();
  if (text == nullptr) return;
  wchar_t drive[_MAX_DRIVE];
  wchar_t dir[_MAX_DIR];
  wchar_t name[_MAX_FNAME];
  wchar_t ext[_MAX_EXT];
  // Parts beyond the limits refuse the whole path rather than cut it.
  if (_wsplitpath_s(text, drive, _MAX_DRIVE, dir, _MAX_DIR, name, _MAX_FNAME, ext, _MAX_EXT) != 0) return;
  m_drive = ZString(drive);
  m_dir = ZString(dir);
  m_name = ZString(name);
  m_ext = ZString(ext);
}

}  // namespace importhost
