// Scoped reads of the library's graphics tables that have no record holder: the record is
// zeroed and sized (and prepared further by the caller) before the get, and released with the
// index 0xFFFFFFFF when the read succeeded.
#pragma once

#include <cstdint>
#include <cstring>

#include "QuarixBinding.h"

constexpr std::uint32_t kNoGraphicsIndex = 0xFFFFFFFFu;

template <class R>
class GraphicsRead {
 public:
  using GetFunction = QMXStatus (*)(std::uint32_t index, R* record);

  GraphicsRead(GetFunction get, std::uint32_t index) : m_get(get) {
    std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
    m_record.m_size = sizeof m_record;
    m_index = index;
  }
  ~GraphicsRead() {
    if (m_valid) m_get(kNoGraphicsIndex, &m_record);
  }
  GraphicsRead(const GraphicsRead&) = delete;
  GraphicsRead& operator=(const GraphicsRead&) = delete;

  // Runs the get once; the record keeps what the caller prepared when it fails.
  bool Read() {
    if (!m_valid && m_index != kNoGraphicsIndex) m_valid = m_get(m_index, &m_record) == QMX_SUCCESS;
    return m_valid;
  }

  R m_record;
  bool m_valid = false;

 private:
  GetFunction m_get;
  std::uint32_t m_index;
};

// The colour at an index; false (colour untouched) when it cannot be read.
inline bool ReadRgbColor(std::uint32_t index, double& red, double& green, double& blue) {
  GraphicsRead<QMXGraphRgbColorData> color(QuarixFunctions.QMXGlobalGetGraphRgbColorData, index);
  if (!color.Read()) return false;
  red = color.m_record.m_red;
  green = color.m_record.m_green;
  blue = color.m_record.m_blue;
  return true;
}

// A material record prepared so that an unread record names no colour.
class MaterialRead : public GraphicsRead<QMXGraphMaterialData> {
 public:
  explicit MaterialRead(std::uint32_t index)
      : GraphicsRead(QuarixFunctions.QMXGlobalGetGraphMaterialData, index) {
    m_record.m_ambient = m_record.m_diffuse = m_record.m_emissive = m_record.m_specular = kNoGraphicsIndex;
    m_record.m_ambientAlpha = m_record.m_diffuseAlpha = m_record.m_emissiveAlpha = m_record.m_specularAlpha = 1.0;
    m_record.m_shininess = 0.0;
    Read();
  }
};

class TextureApplicationRead : public GraphicsRead<QMXGraphTextureApplicationData> {
 public:
  explicit TextureApplicationRead(std::uint32_t index)
      : GraphicsRead(QuarixFunctions.QMXGlobalGetGraphTextureApplicationData, index) {
    m_record.m_parameters.m_size = sizeof m_record.m_parameters;
    Read();
  }
};
