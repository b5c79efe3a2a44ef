// Matrix and vector computations.
#include "vorlan_compute.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void Identity(float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Row-vector rotation about a unit axis.
void AxisRotation(double x, double y, double z, double degrees, float out[16]) {
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double m[9] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y,
                         t * x * y - s * z, t * y * y + c,     t * y * z + s * x,
                         t * x * z + s * y, t * y * z - s * x, t * z * z + c};
    Identity(out);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) out[r * 4 + k] = static_cast<float>(m[r * 3 + k]);
}

}  // namespace

KC_API void KC_Compute_Matrix_Product(const float a[16], const float b[16], float out[16]) {
    if (!a || !b || !out) return;
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(a[i * 4 + k]) * b[k * 4 + j];
            r[i * 4 + j] = static_cast<float>(sum);
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

KC_API double KC_Compute_Vector_Length(const float v[3]) {
    if (!v) return 0.0;
    return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                     static_cast<double>(v[2]) * v[2]);
}

KC_API void KC_Compute_Scale_Matrix(double x, double y, double z, float out[16]) {
    if (!out) return;
    Identity(out);
    out[0] = static_cast<float>(x);
    out[5] = static_cast<float>(y);
    out[10] = static_cast<float>(z);
}

KC_API void KC_Compute_Rotation_Matrix(double x, double y, double z, float out[16]) {
    if (!out) return;
    float rx[16], ry[16], rz[16];
    AxisRotation(1, 0, 0, x, rx);
    AxisRotation(0, 1, 0, y, ry);
    AxisRotation(0, 0, 1, z, rz);
    KC_Compute_Matrix_Product(rx, ry, out);
    KC_Compute_Matrix_Product(out, rz, out);
}

KC_API void KC_Compute_Offaxis_Rotation(double x, double y, double z, double degrees, float out[16]) {
    if (!out) return;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0) || !std::isfinite(length)) {
        Identity(out);
        return;
    }
    AxisRotation(x / length, y / length, z / length, degrees, out);
}

KC_API double KC_Compute_Vector_Angle(const float a[3], const float b[3]) {
    const double la = KC_Compute_Vector_Length(a), lb = KC_Compute_Vector_Length(b);
    if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
    double cosine = (static_cast<double>(a[0]) * b[0] + static_cast<double>(a[1]) * b[1] +
                     static_cast<double>(a[2]) * b[2]) / (la * lb);
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return std::acos(cosine) * 180.0 / kPi;
}
