// A shell's points held for editing in place: read when wrapped, written back to the kit's
// shell by Regenerate.
#pragma once

#include "KitExport.h"

#include <vector>

#include "vorlan_base.h"

class KIT_API KShellWrapper {
public:
    // Reads the points of the shell (none for a key that is no shell).
    explicit KShellWrapper(KKey shell);

    KKey GetKey() const { return m_key; }
    int GetPointCount() const { return static_cast<int>(m_points.size() / 3); }
    // Three floats per point, to be edited in place.
    float* GetPoints() { return m_points.data(); }

    // Writes the edited points back into the wrapped shell. Only the in-place form is kept by
    // this kit: no new owner segment (-1), no new segment made; the shell keeps its own
    // attributes. Any other form is refused with false.
    bool Regenerate(KKey newOwner, bool makeSegment, bool keepAttributes);

private:
    KKey m_key = -1;
    std::vector<float> m_points;
};
