#include "KShellWrapper.h"

#include <string_view>
#include "vorlan.h"
#include "vorlan_geometry_queries.h"

KShellWrapper::KShellWrapper(KKey shell) : m_key(shell) {
    char type[64] = {};
    KC_Show_Key_Type(shell, type, sizeof type);
    if (std::string_view(type) != "shell") return;
    int points = 0, strips = 0, faces = 0;
    KC_Show_Shell_By_Tristrips_Size(shell, &points, &strips, &faces);
    if (points <= 0) return;
    m_points.resize(3 * static_cast<std::size_t>(points));
    KC_Show_Shell_By_Tristrips(shell, &points, m_points.data(), nullptr, nullptr, nullptr, nullptr);
}

bool KShellWrapper::Regenerate(KKey newOwner, bool makeSegment, bool keepAttributes) {
    // Only in-place regeneration is supported.
    if (newOwner != -1 || makeSegment || !keepAttributes) return false;
    if (!m_points.empty()) KC_Edit_Shell_Points(m_key, 0, GetPointCount(), m_points.data());
    return true;
}
