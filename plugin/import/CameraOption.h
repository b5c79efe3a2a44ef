// The camera user option of markup layers, which the viewer and the views export read back:
// "camera = yes" and "K_SET_CAMERA = %f %f %f %f %f %f %f %f %f %f %f %s" (position, target,
// up vector, field width and height, then "orthographic" or "perspective"), always with "." as
// the decimal separator.
#pragma once

// The option text for the eleven numbers (single precision, printed widened) and the projection;
// false (text untouched) when a number is not finite or the text exceeds the kit's 4096-byte
// option buffer.
bool FormatCameraOption(const float position[3], const float target[3], const float up[3], float width,
                        float height, const char* projection, char* text, unsigned long room);

// Writes "camera = yes" and the camera option on the open segment; false, with nothing
// written, when FormatCameraOption refuses the numbers.
bool SetCameraOption(const float position[3], const float target[3], const float up[3], float width, float height,
                     const char* projection);
