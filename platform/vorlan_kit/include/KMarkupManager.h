// Markup layers of a view: named layers, each with a segment of its own below the manager's
// segment that carries the layer's user options and markups; one layer is current.
#pragma once

#include "KitExport.h"
#include "vorlan_base.h"

#include <cstddef>
#include <string>
#include <vector>

class KIT_API KMarkupManager {
 public:
  // Layers live below the segment of the key.
  explicit KMarkupManager(KKey markupSegment);
  virtual ~KMarkupManager();
  KMarkupManager(const KMarkupManager&) = delete;
  KMarkupManager& operator=(const KMarkupManager&) = delete;

  // Makes the layer of the key current (-1: none). With `restoreCamera` the view takes the
  // layer's camera unless the layer keeps it. A change is announced while m_announceChanges is set.
  virtual void SetCurrentLayer(KKey layer, bool restoreCamera);
  // The key of the layer of that name; made when missing and `create` is set (-1 otherwise),
  // and made current when `makeCurrent` is set.
  virtual KKey OpenMarkupLayer(const char* name, bool create, bool makeCurrent);
  // The current layer or -1.
  virtual KKey GetCurrentLayer() const;
  // Set before the layers of drawing sheets are made current: they then keep the sheet's camera.
  virtual void SetSheetLayersMode(bool on);
  // Removes the layer of that name with its segment; false when there is none.
  virtual bool DeleteMarkupLayer(const char* name);

  // The current layer keeps its camera when the view's camera changes.
  void SetNoResetOnCameraChange();

  // Queries of the stand-in for hosts and tests.
  struct Layer {
    std::string name;
    KKey key = -1;
    bool noResetOnCameraChange = false;
  };
  const std::vector<Layer>& GetLayers() const { return m_layers; }
  KKey FindLayer(const char* name) const;
  KKey GetMarkupSegment() const { return m_segment; }
  bool GetSheetLayersMode() const { return m_sheetLayersMode; }
  // The changes of the current layer that were announced, as the layer keys.
  const std::vector<KKey>& GetAnnouncedChanges() const { return m_announced; }

 private:
  KKey m_segment = -1;                  // 8
  KKey m_current = -1;                  // 16
  std::vector<Layer> m_layers;          // 24
  std::vector<KKey> m_announced;        // 48
  bool m_sheetLayersMode = false;       // 72
  unsigned char m_reserved73[7] = {};   // 73

 public:
  // While set, every change of the current layer is announced to the view's listeners.
  unsigned char m_announceChanges = 1;  // 80
};
