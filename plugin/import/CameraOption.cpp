/*
 * Builds the camera option completely before anything reaches the segment, so a refused camera
 * leaves neither of its two options behind.
 */
#include "CameraOption.h"

#include <cmath>
#include <cstring>

#include "FormattedText.h"
#include "vorlan.h"

namespace {
constexpr unsigned long kOptionRoom = 4096;
}

bool FormatCameraOption(const float position[3], const float target[3], const float up[3], float width,
                        float height, const char* projection, char* text, unsigned long room) {
  const float numbers[11] = {position[0], position[1], position[2], target[0], target[1], target[2],
                             up[0],       up[1],       up[2],       width,     height};
  // Infinity and NaN would print as words where a reader expects numbers.
  for (float n : numbers)
    if (!std::isfinite(n)) return false;
  const FormattedText option("K_SET_CAMERA = %f %f %f %f %f %f %f %f %f %f %f %s", double(position[0]),
                             double(position[1]), double(position[2]), double(target[0]), double(target[1]),
                             double(target[2]), double(up[0]), double(up[1]), double(up[2]), double(width),
                             double(height), projection != nullptr ? projection : "");
  const unsigned long length = std::strlen(option.Text());
  // The length excludes the closing zero, so 4095 characters are the most that fit in 4096 bytes.
  // Eleven floats take at most 47 characters each, about 540 with prefix and spaces; only a long
  // projection can reach the limit.
  if (text == nullptr || length >= room || length >= kOptionRoom) return false;
  std::memcpy(text, option.Text(), length + 1);
  return true;
}

bool SetCameraOption(const float position[3], const float target[3], const float up[3], float width, float height,
                     const char* projection) {
  char text[kOptionRoom];
  if (!FormatCameraOption(position, target, up, width, height, projection, text, sizeof text)) return false;
  KC_Set_User_Options("camera = yes");
  KC_Set_User_Options(text);
  return true;
}
