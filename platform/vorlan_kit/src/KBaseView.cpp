/*
 * Keeps named markup layers as segments under one markup segment and provides the view that owns
 * their manager. The view creates the "markup" segment inside its scene and passes the key to the
 * manager, which opens it to create each new layer. Layers are looked up in m_layers, not in the
 * segment tree, so both must change together.
 */
#include "KBaseView.h"

#include <algorithm>
#include <cstddef>

#include "vorlan.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Plug-ins built against the kit clear and restore this byte in place.
static_assert(offsetof(KMarkupManager, m_announceChanges) == 80);
#pragma GCC diagnostic pop

namespace {

// The name as one path component, whatever it holds.
std::string QuotedComponent(const std::string& name) {
  // Backquotes enclose the name and inner ones are doubled: a`b becomes `a``b`, so no character in
  // it can act as path syntax.
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  return out + "`";
}

}  // namespace

KMarkupManager::KMarkupManager(KKey markupSegment) : m_segment(markupSegment) {}
KMarkupManager::~KMarkupManager() = default;

void KMarkupManager::SetCurrentLayer(KKey layer, bool) {
  // Choosing the current layer again announces nothing; m_announced gets real changes only.
  if (layer == m_current) return;
  m_current = layer;
  if (m_announceChanges != 0) m_announced.push_back(layer);
}

KKey KMarkupManager::OpenMarkupLayer(const char* name, bool create, bool makeCurrent) {
  const std::string wanted = name != nullptr ? name : "";
  KKey key = FindLayer(wanted.c_str());
  if (key < 0) {
    // Without create, a missing layer is reported as -1 and the current layer stays as it was.
    if (!create) return -1;
    KC_Open_Segment_By_Key(m_segment);
    key = KC_Create_Segment(QuotedComponent(wanted).c_str());
    KC_Close_Segment();
    if (key < 0) return -1;
    m_layers.push_back({wanted, key, false});
  }
  if (makeCurrent) SetCurrentLayer(key, false);
  return key;
}

KKey KMarkupManager::GetCurrentLayer() const { return m_current; }

void KMarkupManager::SetSheetLayersMode(bool on) { m_sheetLayersMode = on; }

bool KMarkupManager::DeleteMarkupLayer(const char* name) {
  const std::string wanted = name != nullptr ? name : "";
  const auto it = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layer& l) { return l.name == wanted; });
  if (it == m_layers.end()) return false;
  // The current layer is reset to -1 before its segment goes, so m_current does not keep a deleted
  // key; the reset is announced like other changes.
  if (it->key == m_current) SetCurrentLayer(-1, false);
  KC_Delete_By_Key(it->key);
  m_layers.erase(it);
  return true;
}

void KMarkupManager::SetNoResetOnCameraChange() {
  for (Layer& layer : m_layers)
    if (layer.key == m_current) layer.noResetOnCameraChange = true;
}

KKey KMarkupManager::FindLayer(const char* name) const {
  const std::string wanted = name != nullptr ? name : "";
  for (const Layer& layer : m_layers)
    if (layer.name == wanted) return layer.key;
  return -1;
}

// Scene, scene key and model key all start as the same segment.
KBaseView::KBaseView(KKey scene) : m_scene(scene), m_sceneKey(scene), m_modelKey(scene) {
  KC_Open_Segment_By_Key(scene);
  const KKey markup = KC_Create_Segment("markup");
  KC_Close_Segment();
  m_markup = std::make_unique<KMarkupManager>(markup);
}

KBaseView::~KBaseView() = default;

// Records the call as text in m_calls and draws nothing.
void KBaseView::Update(bool now) { m_calls.push_back(now ? "Update(true)" : "Update(false)"); }

void KBaseView::FitWorld() { m_calls.push_back("FitWorld()"); }
