// A view of the kit: a scene segment that shows a model, and the view's markup layers.
#pragma once

#include "KitExport.h"
#include "KMarkupManager.h"
#include "vorlan_base.h"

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
  // Calls of the operations above in order ("Update(false)", "FitWorld()"), for tests.
  const std::vector<std::string>& GetCalls() const { return m_calls; }

 private:
  KKey m_scene = -1;
  std::unique_ptr<KMarkupManager> m_markup;
  std::vector<std::string> m_calls;
};
