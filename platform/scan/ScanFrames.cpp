/*
 * Turns the raw lines a scanner sends into a QImage. ImageFromFrames chooses a path by the number
 * and kind of frames: one grey frame goes to GrayImage, one interleaved RGB frame to RgbImage, and
 * three colour frames to ThreePassImage. Each path first uses Fits to check that a line's bytes
 * can hold its samples. It then reads every sample through Sample, which scales 1, 8 or 16-bit
 * values to 0..255. Frames that fail any check give a null image rather than an error.
 */
#include "ScanFrames.h"

#include <cstring>

namespace zv::scan {

namespace {

// The sample `index` of a line, scaled to 0..255.
int Sample(const uchar* line, int index, int depth)
{
    // A one-bit sample is the bit at index%8, counted from the top of byte index/8, so index 10
    // reads bit 5 of byte 1. A 16-bit sample keeps only its high byte, so 0x1234 gives 0x12. Any
    // other depth reads as 0.
    switch (depth) {
    case 1:
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    case 8:
        return line[index];
    case 16: {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2);
        return v >> 8;
    }
    default:
        return 0;
    }
}

bool Fits(const FrameFormat& f, int samplesPerPixel)
{
    // Rejects empty lines and any depth Sample cannot read. The needed bytes round the bits up:
    // 157 one-bit RGB pixels are 471 bits, and (471+7)/8 = 59, so bytesPerLine must be at least
    // 59.
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0 || (f.depth != 1 && f.depth != 8 && f.depth != 16))
        return false;
    const qint64 bits = qint64(f.pixelsPerLine) * samplesPerPixel * f.depth;
    return (bits + 7) / 8 <= f.bytesPerLine;
}

int Lines(const Frame& frame)
{
    // Integer division drops a trailing partial line. Every caller checks Fits first, so
    // bytesPerLine is positive here.
    return int(frame.data.size() / frame.format.bytesPerLine);
}

QImage GrayImage(const Frame& frame)
{
    const FrameFormat& f = frame.format;
    if (!Fits(f, 1) || Lines(frame) == 0)
        return {};
    QImage image(f.pixelsPerLine, Lines(frame), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const uchar*>(frame.data.constData()) + qint64(y) * f.bytesPerLine;
        uchar* out = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int v = Sample(in, x, f.depth);
            // A set bit of a one-bit grey page is ink.
            out[x] = uchar(f.depth == 1 ? 255 - v : v);
        }
    }
    return image;
}

QImage RgbImage(const Frame& frame)
{
    const FrameFormat& f = frame.format;
    if (!Fits(f, 3) || Lines(frame) == 0)
        return {};
    QImage image(f.pixelsPerLine, Lines(frame), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const uchar*>(frame.data.constData()) + qint64(y) * f.bytesPerLine;
        uchar* out = image.scanLine(y);
        // The output row holds three bytes per pixel, so sample x of the interleaved line lands on
        // byte x. One-bit colour is not inverted, unlike one-bit grey.
        for (int x = 0; x < 3 * image.width(); ++x)
            out[x] = uchar(Sample(in, x, f.depth));
    }
    return image;
}

// Three frames, one per colour, of the same size.
QImage ThreePassImage(const QVector<Frame>& frames)
{
    const Frame* channel[3] = {nullptr, nullptr, nullptr};
    for (const Frame& frame : frames) {
        // Each colour's slot is filled once. A grey or RGB frame, a second frame of the same
        // colour, or a frame that fails Fits rejects the whole set.
        const int c = frame.format.kind == FrameKind::Red ? 0 : frame.format.kind == FrameKind::Green ? 1
                    : frame.format.kind == FrameKind::Blue ? 2 : -1;
        if (c < 0 || channel[c] || !Fits(frame.format, 1))
            return {};
        channel[c] = &frame;
    }
    if (!channel[0] || !channel[1] || !channel[2])
        return {};
    const int width = channel[0]->format.pixelsPerLine;
    const int height = Lines(*channel[0]);
    // All three frames must match the red frame's width and line count.
    for (const Frame* c : channel)
        if (c->format.pixelsPerLine != width || Lines(*c) != height)
            return {};
    if (height == 0)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        for (int c = 0; c < 3; ++c) {
            const FrameFormat& f = channel[c]->format;
            const auto* in = reinterpret_cast<const uchar*>(channel[c]->data.constData()) + qint64(y) * f.bytesPerLine;
            for (int x = 0; x < width; ++x)
                out[3 * x + c] = uchar(Sample(in, x, f.depth));
        }
    }
    return image;
}

} // namespace

QImage ImageFromFrames(const QVector<Frame>& frames)
{
    // A single Red, Green or Blue frame, or any frame count other than 1 or 3, gives a null image.
    if (frames.size() == 1 && frames[0].format.kind == FrameKind::Gray)
        return GrayImage(frames[0]);
    if (frames.size() == 1 && frames[0].format.kind == FrameKind::Rgb)
        return RgbImage(frames[0]);
    if (frames.size() == 3)
        return ThreePassImage(frames);
    return {};
}

bool IsFeederSource(const QString& source)
{
    // Matches case-insensitively anywhere in the name, so "ADF Duplex" and "Automatic Document
    // Feeder" both count.
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
        || source.contains(QLatin1String("feeder"), Qt::CaseInsensitive);
}

} // namespace zv::scan
