// Pictures of the model file as named kit images and texture definitions as named local
// textures of the target segment, defined once per import so that colours and materials can
// refer to them by name. Encoded pictures are decoded with ImageMagick.
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <magick/MagickCore.h>

#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "VArray.h"
#include "vorlan_materials.h"
#include "vorlan_search.h"
#include "vorlan_segments.h"
#include "vorlan_user.h"

namespace {

// The ImageMagick coder for an encoded picture, recognised by its leading bytes; null for data
// of any other kind. Pictures come from the file: only image formats are decoded, never one of
// the library's script or text formats.
const char* PictureCoder(const unsigned char* bytes, std::uint32_t count) {
  auto startsWith = [&](const char* magic, std::uint32_t length) {
    return count >= length && std::memcmp(bytes, magic, length) == 0;
  };
  if (startsWith("\x89PNG\r\n\x1a\n", 8)) return "PNG";
  if (startsWith("\xff\xd8\xff", 3)) return "JPEG";
  if (startsWith("II*\0", 4) || startsWith("MM\0*", 4)) return "TIFF";
  if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return "GIF";
  if (startsWith("BM", 2)) return "BMP";
  return nullptr;
}

struct ExceptionDeleter {
  void operator()(ExceptionInfo* e) const { DestroyExceptionInfo(e); }
};
struct ImageInfoDeleter {
  void operator()(ImageInfo* i) const { DestroyImageInfo(i); }
};
struct ImageDeleter {
  void operator()(Image* i) const { DestroyImage(i); }
};

// ImageMagick started for one step and shut down again, also when the step is left early.
struct MagickSession {
  MagickSession() { MagickCoreGenesis(".", MagickFalse); }
  ~MagickSession() { MagickCoreTerminus(); }
  MagickSession(const MagickSession&) = delete;
  MagickSession& operator=(const MagickSession&) = delete;
};

// What the pictures of one import may still take.
struct PictureAllowance {
  std::uint64_t largest;
  std::uint64_t left;
  std::uint32_t tooLarge = 0;
  std::uint32_t overBudget = 0;
  // Whether a picture of width x height pixels may be defined; counts it against the budget.
  bool Take(std::uint64_t width, std::uint64_t height) {
    const std::uint64_t area = width * height;  // each below 2^32: no overflow
    if (area > largest) {
      ++tooLarge;
      return false;
    }
    if (area > left) {
      ++overBudget;
      return false;
    }
    left -= area;
    return true;
  }
};

// Decodes an encoded picture into RGBA bytes in the buffer; false when it does not decode, is
// too large for a 32-bit byte count or is not allowed. Its size is read from its header first,
// so that a picture that is not allowed is never decoded.
bool DecodePicture(const QMXGraphPictureData& picture, VArray<unsigned char>& buffer, int& width, int& height,
                   PictureAllowance& allowance) {
  if (picture.m_bytes == nullptr || picture.m_byteCount == 0) return false;
  const char* coder = PictureCoder(picture.m_bytes, picture.m_byteCount);
  if (coder == nullptr) return false;
  std::unique_ptr<ExceptionInfo, ExceptionDeleter> exception(AcquireExceptionInfo());
  std::unique_ptr<ImageInfo, ImageInfoDeleter> settings(AcquireImageInfo());
  if (!exception || !settings) return false;
  CopyMagickString(settings->magick, coder, MaxTextExtent);
  {
    std::unique_ptr<Image, ImageDeleter> header(
        PingBlob(settings.get(), picture.m_bytes, picture.m_byteCount, exception.get()));
    if (!header || header->columns == 0 || header->rows == 0) return false;
    if (header->columns > UINT32_MAX || header->rows > UINT32_MAX ||
        !allowance.Take(header->columns, header->rows))
      return false;
  }
  std::unique_ptr<Image, ImageDeleter> image(
      BlobToImage(settings.get(), picture.m_bytes, picture.m_byteCount, exception.get()));
  if (!image || image->columns == 0 || image->rows == 0) return false;
  const std::uint64_t columns = image->columns;
  const std::uint64_t rows = image->rows;
  if (columns > INT_MAX || rows > INT_MAX || columns * rows > UINT32_MAX / 4) return false;
  // The pixels decoded are those the header promised (the budget was taken for them).
  if (columns * rows > allowance.largest) return false;
  const std::uint64_t needed = columns * rows * 4;
  if (buffer.m_allocated < needed) buffer.SetAllocated(needed + needed / 4 + 4);
  if (ExportImagePixels(image.get(), 0, 0, columns, rows, "RGBA", CharPixel, buffer.m_elements, exception.get()) ==
      MagickFalse)
    return false;
  width = static_cast<int>(columns);
  height = static_cast<int>(rows);
  return true;
}

// Raw pictures must hold width x height pixels and fit the kit's int sizes.
bool RawPictureFits(const QMXGraphPictureData& picture, std::uint64_t depth) {
  return picture.m_bytes != nullptr && picture.m_width <= INT_MAX && picture.m_height <= INT_MAX &&
         static_cast<std::uint64_t>(picture.m_width) * picture.m_height * depth <= picture.m_byteCount;
}

// The segment below the include library that holds this texture matrix: the one of an
// identical matrix when an earlier import made it, else a new unnamed one, so that importing
// the same model again adds no segments.
KKey TextureMatrixSegment(const float matrix[16]) {
  const KKey library = KC_Open_Segment("/include library/texture_transformations");
  KKey found = -1;
  KC_Begin_Contents_Search(".", "segments");
  char type[64];
  KKey key = -1;
  while (found == -1 && KC_Find_Contents(type, sizeof type, &key)) {
    KC_Open_Segment_By_Key(key);
    if (KC_Show_Existence("texture matrix") > 0) {
      float shown[16];
      KC_Show_Texture_Matrix(shown);
      bool same = true;
      for (int k = 0; k < 16; ++k) same = same && shown[k] == matrix[k];
      if (same) found = key;
    }
    KC_Close_Segment();
  }
  KC_End_Contents_Search();
  if (found == -1) {
    found = KC_Open_Segment("");
    KC_Set_Texture_Matrix(matrix);
    KC_Close_Segment();
  }
  KC_Close_Segment();
  (void)library;
  return found;
}

const char* TilingWord(std::int32_t mode) {
  switch (mode) {
    case 2:
    case 3:
    case 4: return "drop";
    case 5: return "mirror";
    default: return "repeat";
  }
}

}  // namespace

void KFolvoQuarixImporter::FlipImageRows(unsigned char* pixels, std::int32_t width, std::int32_t height, bool hasAlpha) {
  if (pixels == nullptr || width <= 0 || height <= 1) return;
  const std::size_t rowSize = static_cast<std::size_t>(width) * (hasAlpha ? 4 : 3);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
  for (std::int32_t i = 0; i < height / 2; ++i) {
    unsigned char* top = pixels + static_cast<std::size_t>(i) * rowSize;
    unsigned char* bottom = pixels + static_cast<std::size_t>(height - 1 - i) * rowSize;
    std::memcpy(row.data(), top, rowSize);
    std::memcpy(top, bottom, rowSize);
    std::memcpy(bottom, row.data(), rowSize);
  }
}

void KFolvoQuarixImporter::DefineTextures() {
  const MagickSession magick;
  KC_Set_Visibility("image = off");
  PictureAllowance allowance{m_largestPictureArea, m_picturePixelBudget};
  VArray<unsigned char> pixelBuffer(1);

  std::uint32_t pictureCount = 0;
  std::uint32_t definitionCount = 0;
  QMXGlobal* global = nullptr;
  QMXGlobalData globals{};
  globals.m_size = sizeof globals;
  if (QuarixFunctions.QMXGlobalGetPointer(&global) == QMX_SUCCESS &&
      QuarixFunctions.QMXGlobalGet(global, &globals) == QMX_SUCCESS) {
    pictureCount = globals.m_pictureCount;
    definitionCount = globals.m_textureDefinitionCount;
    QuarixFunctions.QMXGlobalGet(nullptr, &globals);
  }

  for (std::uint32_t i = 0; i < pictureCount; ++i) {
    Query::GraphPicture picture(i);
    if (!picture.m_valid) continue;
    QMXGraphPictureData& data = picture.m_record;
    const bool raw = data.m_width != 0 && data.m_height != 0 &&
                     (data.m_format == QMX_PICTURE_RGBA_BYTE || data.m_format == QMX_PICTURE_RGB_BYTE);
    if (raw) {
      const bool alpha = data.m_format == QMX_PICTURE_RGBA_BYTE;
      if (!RawPictureFits(data, alpha ? 4 : 3) || !allowance.Take(data.m_width, data.m_height)) continue;
      const int width = static_cast<int>(data.m_width);
      const int height = static_cast<int>(data.m_height);
      // The picture's bytes are the library's: the kit's row order is made in a copy, so that a
      // second import or an export of the same model still sees the picture as it is stored.
      const std::uint64_t size = static_cast<std::uint64_t>(data.m_width) * data.m_height * (alpha ? 4 : 3);
      if (pixelBuffer.m_allocated < size) pixelBuffer.SetAllocated(size + size / 4 + 4);
      std::memcpy(pixelBuffer.m_elements, data.m_bytes, size);
      FlipImageRows(pixelBuffer.m_elements, width, height, alpha);
      KC_Insert_Image(0, 0, 0, FormattedText(alpha ? "rgba, name = image %u, local = on" : "rgb, name = image %u, local = on", i).Text(),
                      width, height, pixelBuffer.m_elements);
      continue;
    }
    int width = 0;
    int height = 0;
    if (!DecodePicture(data, pixelBuffer, width, height, allowance)) continue;
    KC_Insert_Image(0, 0, 0, FormattedText("rgba, name = image %u, local = on", i).Text(), width, height,
                    pixelBuffer.m_elements);
  }
  if (m_inputHandler != nullptr && allowance.tooLarge > 0)
    m_inputHandler->ReportInputProgress(
        FormattedText("Warning: %u pictures of more than %llu pixels each were skipped.", allowance.tooLarge,
                      static_cast<unsigned long long>(m_largestPictureArea))
            .Text());
  if (m_inputHandler != nullptr && allowance.overBudget > 0)
    m_inputHandler->ReportInputProgress(
        FormattedText("Warning: %u pictures were skipped: the model's pictures hold more than %llu pixels in all.",
                      allowance.overBudget, static_cast<unsigned long long>(m_picturePixelBudget))
            .Text());

  for (std::uint32_t j = 0; j < definitionCount; ++j) {
    Query::GraphTextureDefinition definition(j);
    if (!definition.m_valid) continue;
    const QMXGraphTextureDefinitionData& data = definition.m_record;
    FormattedText text("source = image %u", data.m_pictureIndex);
    text.AppendFormat(", parameterization source = %s", (data.m_mappingAttributes & 0x08) ? "reflection vector" : "uv");
    text.AppendFormat(", %s", data.m_textureFunction == 1 ? "modulate" : "no modulate");
    text.AppendFormat(", tiling = %s", TilingWord(data.m_tilingMode));
    if (data.m_textureTransformation != nullptr) {
      QMXGraphTextureTransformationData transformation{};
      transformation.m_size = sizeof transformation;
      if (QuarixFunctions.QMXGraphTextureTransformationGet(data.m_textureTransformation, &transformation) == QMX_SUCCESS) {
        float matrix[16];
        for (int k = 0; k < 16; ++k) matrix[k] = static_cast<float>(transformation.m_matrix[k]);
        QuarixFunctions.QMXGraphTextureTransformationGet(nullptr, &transformation);
        float inverse[16];
        // A singular matrix has no inverse to set; the texture goes without a transform.
        if (KC_Compute_Matrix_Inverse(matrix, inverse)) {
          char segmentName[4096] = "";
          KC_Show_Segment(TextureMatrixSegment(inverse), segmentName, sizeof segmentName);
          text.AppendFormat(", transform = %s", segmentName);
        }
      }
    }
    text.AppendFormat(", decal, interpolation filter = on, no decimation filter, no downsampling, parameter offset = 0");
    KC_Define_Local_Texture(FormattedText("texture_%u", j).Text(), text.Text());
  }
}
