/*
 * Fills and copies the two tessellation option classes through shared templates, since they have
 * equal member names but no common base. A new member has to be added to both classes and both
 * templates, or it starts indeterminate or is dropped on assignment.
 */
#include "QuarixOptions.h"

namespace {

// Both classes carry the same members with the same defaults. Value4 has no default of its
// own; it starts at 0.0 so that nothing indeterminate reaches the library.
template <typename T>
void SetDefaults(T& s) {
  s.Level = 2;
  s.Value1 = 2000.0;
  s.Value2 = 40.0;
  s.Value3 = 30.0;
  s.Value4 = 0.0;
  s.Flag1 = true;
  s.Flag2 = false;
  s.Flag3 = false;
  s.Value5 = 0.0;
  s.Flag4 = false;
  s.Flag5 = false;
  s.Value6 = 0.0;
}

// Separate source and target types let one list serve assignment within a class and conversion
// between the two.
template <typename To, typename From>
void CopyMembers(To& to, const From& from) {
  to.Level = from.Level;
  to.Value1 = from.Value1;
  to.Value2 = from.Value2;
  to.Value3 = from.Value3;
  to.Value4 = from.Value4;
  to.Flag1 = from.Flag1;
  to.Flag2 = from.Flag2;
  to.Flag3 = from.Flag3;
  to.Value5 = from.Value5;
  to.Flag4 = from.Flag4;
  to.Flag5 = from.Flag5;
  to.Value6 = from.Value6;
}

}  // namespace

KTessellationSettings::KTessellationSettings() { SetDefaults(*this); }

KTessellationSettings& KTessellationSettings::operator=(const KTessellationSettings& other) {
  CopyMembers(*this, other);
  return *this;
}

// All members are plain numbers and flags, so moving has nothing to take over and copies instead.
KTessellationSettings& KTessellationSettings::operator=(KTessellationSettings&& other) {
  CopyMembers(*this, other);
  return *this;
}

KQuarixInputOptions::KQuarixInputOptions() { SetDefaults(*this); }

KQuarixInputOptions::KQuarixInputOptions(const KTessellationSettings& settings) {
  SetDefaults(*this);
  CopyMembers(*this, settings);
}

KQuarixInputOptions& KQuarixInputOptions::operator=(const KQuarixInputOptions& other) {
  CopyMembers(*this, other);
  return *this;
}

KQuarixInputOptions::~KQuarixInputOptions() {}
