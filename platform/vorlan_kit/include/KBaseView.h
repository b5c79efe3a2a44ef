// A view of the kit: a scene segment that shows a model, and the view's markup layers.
#pragma once

#include "KitExport.h"
#include "KMarkupManager.h"
#include "vorlan_base.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class KIT_API KBaseView {
 public:
  // The view's scene is the segment of the key; its markup layers go below its child "markup".
  explicit KBaseView(KKey scene);
  virtual ~KBaseView();
  KBaseView(const KBaseView&) = delete;
  KBaseView& operator=(const KBaseView&) = delete;

  // Redraws the scene now or at the next update.
  virtual void Update(bool now);
  // Makes the camera show the whole scene.
  virtual void FitWorld();

  KMarkupManager* GetMarkupManager() { return m_markup.get(); }
  KKey GetSceneKey() const { return m_scene; }
  // The segment that holds the view's model: the scene itself unless set.
  void SetModelKey(KKey model) { m_modelKey = model; }
  KKey GetModelKey() const { return m_modelKey; }
  // Calls of the operations above in order ("Update(false)", "FitWorld()"), for tests.
  const std::vector<std::string>& GetCalls() const { return m_calls; }

 private:
  KKey m_scene = -1;
  std::unique_ptr<KMarkupManager> m_markup;
  std::vector<std::string> m_calls;

 public:
  // Plug-ins built against the kit read these two keys in place: the scene at 248 and the
  // model segment at 344 (the outermost keys of a path through the view).
  unsigned char m_reserved48[200] = {};
  KKey m_sceneKey = -1;                // 248
  unsigned char m_reserved256[88] = {};
  KKey m_modelKey = -1;                // 344
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(KBaseView, m_sceneKey) == 248);
static_assert(offsetof(KBaseView, m_modelKey) == 344);
#pragma GCC diagnostic pop
