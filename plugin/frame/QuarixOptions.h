// Tessellation settings that a caller hangs on the input options; each member passes through
// unchanged to one parameter of the CAD library's tessellation settings when a model file loads.
#pragma once

#include <cstdint>

#define KQ_EXPORT __attribute__((visibility("default")))

class KQ_EXPORT KTessellationSettings {
 public:
  KTessellationSettings();
  KTessellationSettings(const KTessellationSettings&) = default;
  KTessellationSettings& operator=(const KTessellationSettings& other);
  // Copies member by member; the source keeps its values.
  KTessellationSettings& operator=(KTessellationSettings&& other);

  std::int32_t Level;
  double Value1;
  double Value2;
  double Value3;
  double Value4;
  bool Flag1;
  bool Flag2;
  bool Flag3;
  double Value5;
  bool Flag4;
  bool Flag5;
  double Value6;
};

class KQ_EXPORT KQuarixInputOptions {
 public:
  KQuarixInputOptions();
  explicit KQuarixInputOptions(const KTessellationSettings& settings);
  KQuarixInputOptions& operator=(const KQuarixInputOptions& other);
  ~KQuarixInputOptions();

  std::int32_t Level;
  double Value1;
  double Value2;
  double Value3;
  double Value4;
  bool Flag1;
  bool Flag2;
  bool Flag3;
  double Value5;
  bool Flag4;
  bool Flag5;
  double Value6;
};
