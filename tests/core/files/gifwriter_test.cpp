/*
 * Writes a small picture as GIF to a buffer and to a file and checks what can be read back. Decode
 * hands the bytes to giflib, which pulls them through ReadFromBuffer, and returns a null image on
 * failure, so the size check stops the test before pixels are compared.
 */
#include "core/files/gifwriter.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace {
// Decodes with giflib to check what was written.
int ReadFromBuffer(GifFileType* gif, GifByteType* data, int length)
{
  // UserData is the pointer that was passed as the first argument of DGifOpen, here the QBuffer in
  // Decode.
  auto* buffer = static_cast<QBuffer*>(gif->UserData);
  return static_cast<int>(buffer->read(reinterpret_cast<char*>(data), length));
}

QImage Decode(const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  int error = 0;
  GifFileType* gif = DGifOpen(&buffer, ReadFromBuffer, &error);
  if (!gif)
    return QImage();
  QImage out;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
    const SavedImage& img = gif->SavedImages[0];
    // A colour map of the image itself takes precedence over the one for the whole screen.
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    out = QImage(img.ImageDesc.Width, img.ImageDesc.Height, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        // RasterBits holds one palette index per pixel, row after row: in a picture 37 wide, pixel
        // (15, 7) is at 7 * 37 + 15 = 274.
        const GifColorType c = map->Colors[img.RasterBits[y * out.width() + x]];
        out.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
      }
  }
  // Frees the saved image and its maps, so the pixels have to be copied out before this.
  DGifCloseFile(gif, &error);
  return out;
}

TEST(GifWriter, WritesThePictureAndRefusesBadInput)
{
  QImage image(37, 21, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, 10, 21, Qt::red);
  // Blue covers x 10 to 29 and y 5 to 12. Of the points compared below, (15, 7) is blue, (12, 3)
  // lies just above it in white and (9, 20) is in the last red column.
  p.fillRect(10, 5, 20, 8, Qt::blue);
  p.end();

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(SaveBitmapAsGifStream(image, &buffer));
  EXPECT_TRUE(buffer.data().startsWith("GIF8"));
  const QImage back = Decode(buffer.data());
  ASSERT_EQ(back.size(), image.size());
  for (QPoint pt : {QPoint(0, 0), QPoint(9, 20), QPoint(15, 7), QPoint(36, 20), QPoint(12, 3)})
    EXPECT_EQ(back.pixel(pt), image.pixel(pt)) << pt.x() << "," << pt.y();

  const TTempRoot root;
  ASSERT_TRUE(SaveBitmapAsGif(image, root.FilePath("chart.gif")));
  EXPECT_EQ(QImageReader(root.FilePath("chart.gif")).size(), image.size());

  TLogCapture log;
  EXPECT_FALSE(SaveBitmapAsGif(QImage(), root.FilePath("empty.gif")));
  EXPECT_FALSE(SaveBitmapAsGif(image, root.FilePath("nofolder/x.gif")));
  EXPECT_FALSE(QFile::exists(root.FilePath("empty.gif")));
  // Not opened, so nothing can be written to it.
  QBuffer closed;
  EXPECT_FALSE(SaveBitmapAsGifStream(image, &closed));
}
}  // namespace
