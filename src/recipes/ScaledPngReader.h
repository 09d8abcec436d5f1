#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QString>

#include <vector>

class QIODevice;
struct png_struct_def;
struct png_info_def;

namespace mvt {

// Reads a PNG image already reduced to at most a given size. The file is decoded row by row and
// each of its pixels is added into the one cell of the result it falls in, so the memory taken is one
// row of the file and the cells, whatever the picture's dimensions (libpng refuses more than a
// million pixels a side, which bounds the row). Every kind of PNG is read: palette, grey, 16-bit,
// with or without transparency, interlaced or not. The picture comes upright when an eXIf chunk says
// how the camera stored it.
class ScaledPngReader
{
public:
    // True when the device's next bytes are the PNG signature; nothing is consumed.
    static bool isPng(QIODevice &device);

    ScaledPngReader(QIODevice &device, const QSize &largest);
    ~ScaledPngReader();
    ScaledPngReader(const ScaledPngReader &) = delete;
    ScaledPngReader &operator=(const ScaledPngReader &) = delete;

    // The picture averaged down to at most the largest size (a smaller one keeps its own size);
    // null when the file is not a PNG that can be read to its end (errorString() says why).
    QImage read();
    QString errorString() const { return m_error; }

private:
    struct Cell
    {
        quint64 red = 0;
        quint64 green = 0;
        quint64 blue = 0;
        quint64 alpha = 0;
        quint64 count = 0;
    };

    static void readData(png_struct_def *png, unsigned char *data, size_t length);
    static void onError(png_struct_def *png, const char *message);
    static void onWarning(png_struct_def *png, const char *message);

    bool decode();
    void readHeader();
    void readPass(int pass);
    QImage averaged() const;
    QImageIOHandler::Transformations orientation() const;

    QIODevice &m_device;
    QSize m_largest;
    png_struct_def *m_png = nullptr;
    png_info_def *m_info = nullptr;
    // Filled by libpng's error callback, which may not leave C++ objects behind it.
    char m_message[256] = {};
    QString m_error;
    quint32 m_width = 0;
    quint32 m_height = 0;
    int m_cellsWide = 0;
    int m_cellsHigh = 0;
    std::vector<unsigned char> m_row;
    std::vector<int> m_cellOfColumn;
    std::vector<Cell> m_cells;
};

} // namespace mvt
