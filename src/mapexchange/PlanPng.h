#pragma once
// The plan's 300 dpi picture as PNG, written in one quick pass. A plan is mostly paper: each row is stored
// as its difference from the row above (PNG's "Up" filter), which is zero wherever nothing changes, and the
// runs of equal bytes are written as repeats; the pixels are the image's, exactly (8-bit RGB, no alpha).
// It is a few times faster than a general PNG writer, at a somewhat larger file.
#include <QByteArray>

class QImage;

// The image as PNG bytes, with its resolution (dots per metre); empty for a null image or one too large for
// a PNG (either side beyond 2^31 - 1 pixels or the data beyond 2 GB).
QByteArray EncodePlanPng(const QImage& image);
