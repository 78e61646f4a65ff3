// The image data scanners send, as pages: each sample depth and frame layout
// a SANE scanner may use, padding after a line's pixels, and the data no page
// can be made of.
#include "scan/ScanFrames.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zv::scan;

namespace {

// Each value becomes one byte of the array, so 255 gives the byte 0xFF and the 0b… literals give
// one byte of bits each.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Each value adds two bytes in the host's byte order, so a 16-bit case reads the same on any
// machine the test runs on.
QByteArray Words(std::initializer_list<quint16> values)
{
    QByteArray b;
    for (quint16 v : values)
        b.append(reinterpret_cast<const char*>(&v), 2);   // machine order, as SANE sends them
    return b;
}

// The pixels of an image as text: grey values, or r/g/b triples.
QString Pixels(const QImage& image)
{
    // Rows are joined by " | " and pixels by spaces; a Grayscale8 image gives one qGray number per
    // pixel, any other format gives red/green/blue.
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QStringList row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row << (image.format() == QImage::Format_Grayscale8
                        ? QString::number(qGray(c))
                        : QStringLiteral("%1/%2/%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)));
        }
        rows << row.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1String(" | "));
}

// One layout to try: the frames handed to ImageFromFrames and the pixel text the page must show.
struct Case {
    const char* name;
    QVector<Frame> frames;
    const char* pixels;   // empty: no page can be made
};

TEST(ScanFrames, EveryLayoutAScannerSendsBecomesThePageItShows)
{
    // The three numbers after the kind act here as bytes per line, pixels per line and bits per
    // sample, as the results show: the first case keeps two pixels of each three-byte line; the
    // 16-bit case keeps 0x12, which is 18, of 0x1234; the 1-bit colour byte 100 011 gives red,
    // then cyan.
    const Case cases[] = {
        {"grey, 8 bits, a padding byte per line",
         {{{FrameKind::Gray, 3, 2, 8}, Bytes({0, 255, 99, 128, 64, 99})}},
         "0 255 | 128 64"},
        {"grey, 1 bit: a set bit is ink",
         {{{FrameKind::Gray, 1, 3, 1}, Bytes({0b10100000, 0b01000000})}},
         "0 255 0 | 255 0 255"},
        {"grey, 16 bits: the high byte of each sample",
         {{{FrameKind::Gray, 4, 2, 16}, Words({0xFFFF, 0x1234})}},
         "255 18"},
        {"colour, 8 bits interleaved",
         {{{FrameKind::Rgb, 6, 2, 8}, Bytes({255, 0, 0, 0, 0, 255})}},
         "255/0/0 0/0/255"},
        {"colour, 1 bit: a set bit is full colour",
         {{{FrameKind::Rgb, 1, 2, 1}, Bytes({0b10001100})}},
         "255/0/0 0/255/255"},
        {"colour in three passes, blue first",
         {{{FrameKind::Blue, 2, 2, 8}, Bytes({30, 60})},
          {{FrameKind::Red, 2, 2, 8}, Bytes({10, 40})},
          {{FrameKind::Green, 2, 2, 8}, Bytes({20, 50})}},
         "10/20/30 40/50/60"},
        {"a short last line (a hand scanner stopped) is left out",
         {{{FrameKind::Gray, 2, 2, 8}, Bytes({1, 2, 3})}},
         "1 2"},
        {"no data", {{{FrameKind::Gray, 2, 2, 8}, {}}}, ""},
        {"a line shorter than its pixels", {{{FrameKind::Gray, 1, 2, 8}, Bytes({1, 2})}}, ""},
        {"a depth no scanner uses", {{{FrameKind::Gray, 2, 2, 4}, Bytes({1, 2})}}, ""},
        {"three passes without green",
         {{{FrameKind::Red, 1, 1, 8}, Bytes({1})},
          {{FrameKind::Blue, 1, 1, 8}, Bytes({2})},
          {{FrameKind::Blue, 1, 1, 8}, Bytes({3})}},
         ""},
        {"three passes of different heights",
         {{{FrameKind::Red, 1, 1, 8}, Bytes({1, 1})},
          {{FrameKind::Green, 1, 1, 8}, Bytes({2})},
          {{FrameKind::Blue, 1, 1, 8}, Bytes({3})}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = ImageFromFrames(c.frames);
        // An empty expected text, whose first character is the terminator, means ImageFromFrames
        // must return a null image.
        if (!*c.pixels) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        // ASSERT rather than EXPECT, so Pixels is never run on a null image.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(Pixels(image), QString::fromLatin1(c.pixels));
    }
}

TEST(ScanFrames, AFeederTakesEverySheetAndAFlatbedOnePage)
{
    // The cases show that "adf" in any case and in any position counts as a feeder, and that an
    // empty source does not.
    const struct {
        const char* source;
        bool feeder;
    } cases[] = {{"Automatic Document Feeder", true}, {"ADF", true}, {"ADF Duplex", true},
                 {"adf front", true},                 {"Flatbed", false}, {"Transparency Adapter", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsFeederSource(QString::fromLatin1(c.source)), c.feeder) << c.source;
}

} // namespace
