// The image data a scanner delivers, turned into a QImage. A scanner sends a
// page as one frame (grey or interleaved RGB) or as three frames (red, green,
// blue, in any order), each as lines of `bytesPerLine` bytes that may carry
// padding after the last pixel. Samples are 1, 8 or 16 bits; 16-bit samples
// are in the machine's byte order. In a one-bit grey frame a set bit is
// black; in one-bit colour a set bit is full intensity.
//
// Pure functions of the bytes: no device, no library state.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

namespace zv::scan {

enum class FrameKind { Gray, Rgb, Red, Green, Blue };

struct FrameFormat {
    FrameKind kind = FrameKind::Gray;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int depth = 8;
};

struct Frame {
    FrameFormat format;
    QByteArray data;   // whole lines; a short last line is dropped
};

// The page the frames make; a null image when they do not make one (no
// frames, an unknown depth, lines shorter than their pixels, a colour page
// missing one of its three frames).
QImage ImageFromFrames(const QVector<Frame>& frames);

// Whether a scanner source of this name feeds sheets one after another
// ("ADF", "Automatic Document Feeder", "ADF Duplex"), so one scan takes every
// sheet it holds; any other source (a flatbed) gives one page a scan.
bool IsFeederSource(const QString& source);

} // namespace zv::scan
