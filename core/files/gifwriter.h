#pragma once
// Pictures saved as GIF images (at most 256 colours; more are reduced).

#include <QImage>
#include <QString>

class QIODevice;

// False on any error; a file is replaced only when the whole image was written.
bool SaveBitmapAsGif(const QImage& bitmap, const QString& fileName);
bool SaveBitmapAsGifStream(const QImage& bitmap, QIODevice* stream);
