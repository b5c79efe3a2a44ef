// Views of the exported tree: a segment with "pmi_type" "view" becomes a markup view with the
// PMI markups it includes, its camera read from the kit view's markup layer of the same name,
// or else a clipping plane through its "frame" polyline.
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ExportContext.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_compute.h"
#include "vorlan_geometry_queries.h"

namespace {

// Numbers of the camera option are read the way the import wrote them, whatever the user's
// locale: the calling thread reads in "C" while this object lives.
class CLocaleScope {
 public:
  CLocaleScope() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)) {
    if (m_c != nullptr) m_previous = uselocale(m_c);
  }
  ~CLocaleScope() {
    if (m_c == nullptr) return;
    uselocale(m_previous);
    freelocale(m_c);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t m_c = nullptr;
  locale_t m_previous = nullptr;
};

void SetVector(QMXVector3dData& v, double x, double y, double z) {
  v.m_size = sizeof v;
  v.m_x = x;
  v.m_y = y;
  v.m_z = z;
}

// The camera of the option text "K_SET_CAMERA" as the import writes it (position, target, up,
// field width and height, projection); null when the numbers do not read or the library
// refuses it.
QMXGraphCamera* CameraFromOption(const char* value) {
  float n[11] = {};
  char projection[32] = "";
  int read = 0;
  {
    CLocaleScope c;
    read = std::sscanf(value, "%f %f %f %f %f %f %f %f %f %f %f %31s", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5],
                       &n[6], &n[7], &n[8], &n[9], &n[10], projection);
  }
  if (read < 11) return nullptr;
  QMXGraphCameraData camera{};
  camera.m_size = sizeof camera;
  camera.m_orthographic = std::strcmp(projection, "orthographic") == 0 ? 1 : 0;
  SetVector(camera.m_location, n[0], n[1], n[2]);
  SetVector(camera.m_lookAt, n[3], n[4], n[5]);
  SetVector(camera.m_up, n[6], n[7], n[8]);
  // The record keeps the fields as the import reads them back: half the width and height of an
  // orthographic view, and for a perspective one the width and height over the distance to the
  // target; stored as the option's numbers, every round trip would scale them again.
  const double dx = double(n[3]) - n[0], dy = double(n[4]) - n[1], dz = double(n[5]) - n[2];
  const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double scale = camera.m_orthographic ? 0.5 : distance > 0 ? 1.0 / distance : 1.0;
  camera.m_xFov = n[9] * scale;
  camera.m_yFov = n[10] * scale;
  QMXGraphCamera* made = nullptr;
  if (QuarixFunctions.QMXGraphCameraCreate(&camera, &made) != QMX_SUCCESS) return nullptr;
  return made;
}

// The plane through the first polyline of the open segment's "frame": origin its first point,
// axes towards its second and fourth points. Null with fewer than four points.
QMXSurfPlane* FramePlane() {
  KC_Open_Segment("frame");
  KC_Begin_Contents_Search("...", "polyline");
  char type[64] = "";
  KKey polyline = -1;
  const bool found = KC_Find_Contents(type, sizeof type, &polyline);
  KC_End_Contents_Search();
  KC_Close_Segment();
  if (!found) return nullptr;
  int count = 0;
  KC_Show_Polyline_Count(polyline, &count);
  if (count < 4) return nullptr;
  std::vector<float> p(3 * static_cast<std::size_t>(count));
  KC_Show_Polyline(polyline, &count, p.data());
  const float dx[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const float dy[3] = {p[9] - p[0], p[10] - p[1], p[11] - p[2]};
  float x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
  KC_Compute_Normalized_Vector(dx, x);
  KC_Compute_Normalized_Vector(dy, y);

  QMXSurfPlaneData plane{};
  plane.m_size = sizeof plane;
  QMXMiscCartesianTransformationData& frame = plane.m_transformation;
  frame.m_size = sizeof frame;
  SetVector(frame.m_origin, p[0], p[1], p[2]);
  SetVector(frame.m_xAxis, x[0], x[1], x[2]);
  SetVector(frame.m_yAxis, y[0], y[1], y[2]);
  SetVector(frame.m_scale, 1, 1, 1);
  plane.m_parameterization.m_size = sizeof plane.m_parameterization;
  plane.m_parameterization.m_domain.m_size = sizeof plane.m_parameterization.m_domain;
  plane.m_parameterization.m_domain.m_min.m_size = sizeof plane.m_parameterization.m_domain.m_min;
  plane.m_parameterization.m_domain.m_max.m_size = sizeof plane.m_parameterization.m_domain.m_max;
  QMXSurfPlane* made = nullptr;
  if (QuarixFunctions.QMXSurfPlaneCreate(&plane, &made) != QMX_SUCCESS) return nullptr;
  return made;
}

KKey IncludedSegment(KKey include) {
  int length = 0;
  KC_Show_Include_Segment_Length(include, &length);
  if (length <= 0) return -1;
  std::string path(static_cast<std::size_t>(length) + 1, '\0');
  KC_Show_Include_Segment(include, path.data(), static_cast<int>(path.size()));
  return KC_Create_Segment(path.c_str());
}

}  // namespace

QMXMkpView* ExportContext::CreateMarkupView(KKey segment) {
  // A view deep in a tree has a path of any length: read it into the room the kit reports.
  int length = 0;
  KC_Show_Segment_Length(segment, &length);
  std::string path(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment(segment, path.data(), static_cast<int>(path.size()));
  std::string nameBuffer(path.size(), '\0');
  KC_Parse_String(path.c_str(), "/", -1, nameBuffer.data(), static_cast<int>(nameBuffer.size()));
  const char* name = nameBuffer.c_str();

  QMXMkpViewData record{};
  record.m_size = sizeof record;
  record.m_isAnnotationView = std::strstr(name, "Annotation view - ") != nullptr ? 1 : 0;

  std::vector<QMXEntity*> markups;
  std::vector<KKey> includes;
  KUtility::FindContents(segment, "includes", includes);
  for (KKey include : includes)
    if (QMXEntity* markup = CreatePmiMarkup(IncludedSegment(include))) markups.push_back(markup);

  KMarkupManager* manager = view != nullptr ? view->GetMarkupManager() : nullptr;
  if (manager != nullptr) {
    KKey layer = manager->OpenMarkupLayer(name, false, false);
    if (layer == -1) layer = manager->OpenMarkupLayer(QuoteName(name).c_str(), false, false);
    if (layer != -1) {
      KC_Open_Segment_By_Key(layer);
      KUserOptions options;
      if (options.Show_One_User_Option("K_SET_CAMERA"))
        if (QMXGraphCamera* camera = CameraFromOption(options.GetData())) {
          QMXGraphSceneDisplayParametersData display{};
          display.m_size = sizeof display;
          display.m_camera = camera;
          display.m_rotationCentre.m_size = sizeof display.m_rotationCentre;
          QMXGraphSceneDisplayParameters* made = nullptr;
          if (QuarixFunctions.QMXGraphSceneDisplayParametersCreate(&display, &made) == QMX_SUCCESS)
            record.m_displayParameters = made;
        }
      KC_Close_Segment();
    }
  }
  // An annotation view keeps its frame plane beside its camera: readers take an annotation
  // view's camera from that plane alone, so without it the camera would not come back.
  if (record.m_displayParameters == nullptr || record.m_isAnnotationView == 1) record.m_annotationPlane = FramePlane();

  record.m_annotationCount = static_cast<std::uint32_t>(markups.size());
  record.m_annotations = markups.empty() ? nullptr : markups.data();
  QMXMkpView* made = nullptr;
  if (QuarixFunctions.QMXMkpViewCreate(&record, &made) != QMX_SUCCESS) return nullptr;
  // The segment name holds the import's unique number and annotation prefix; the CAD name the
  // import kept as user data (empty for a view read without a name) goes back instead.
  SetEntityName(reinterpret_cast<QMXEntity*>(made), segment, "", true);
  return made;
}
