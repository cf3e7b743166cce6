/*
 * Writes a QImage as a single-frame GIF through giflib. SaveBitmapAsGifStream reduces the picture
 * to at most 256 colours, builds the colour table and sends the rows to a QIODevice by way of
 * WriteToDevice. SaveBitmapAsGif runs the same code on a QSaveFile, so an existing file stays
 * untouched until commit.
 */
#include "core/files/gifwriter.h"

#include <QIODevice>
#include <QSaveFile>
#include <gif_lib.h>
#include <vector>

#include "core/log/log.h"

namespace {
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length)
{
  // UserData is the stream that was passed to EGifOpen.
  auto* device = static_cast<QIODevice*>(gif->UserData);
  return static_cast<int>(device->write(reinterpret_cast<const char*>(data), length));
}
}  // namespace

bool SaveBitmapAsGifStream(const QImage& bitmap, QIODevice* stream)
{
  if (bitmap.isNull() || !stream || !stream->isWritable())
    return false;
  // Going through RGB32 first drops any alpha channel before the colours are reduced.
  QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
  image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const QList<QRgb> table = image.colorTable();
  if (table.isEmpty() || table.size() > 256)
    return false;
  // giflib accepts only colour tables whose size is a power of two: 5 colours give 8 entries and
  // 200 give 256, the unused ones staying black.
  int mapSize = 2;
  while (mapSize < table.size())
    mapSize *= 2;
  std::vector<GifColorType> colors(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
  for (int i = 0; i < table.size(); ++i)
    colors[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                                  static_cast<GifByteType>(qGreen(table[i])),
                                                  static_cast<GifByteType>(qBlue(table[i]))};
  ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
  if (!map)
    return false;
  int error = 0;
  GifFileType* gif = EGifOpen(stream, WriteToDevice, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return false;
  }
  // The screen descriptor holds the colour table for the whole file; the null map of the image
  // descriptor means that this table is used.
  bool ok = EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(image.width()));
  for (int y = 0; ok && y < image.height(); ++y) {
    const uchar* src = image.constScanLine(y);
    // EGifPutLine wants a writable buffer, and scan lines may carry padding bytes, so just the
    // pixels of the row are copied.
    std::copy(src, src + image.width(), line.begin());
    ok = EGifPutLine(gif, line.data(), image.width()) == GIF_OK;
  }
  // The close comes first in the condition so that it also runs after a failed row; it releases
  // gif. giflib works on its own copy of map, which is therefore freed here.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}

bool SaveBitmapAsGif(const QImage& bitmap, const QString& fileName)
{
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    LogError("Cannot write " + fileName);
    return false;
  }
  if (!SaveBitmapAsGifStream(bitmap, &file)) {
    file.cancelWriting();
    LogError("Cannot write the picture " + fileName);
    return false;
  }
  return file.commit();
}
