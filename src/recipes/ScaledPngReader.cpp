#include "recipes/ScaledPngReader.h"

#include "recipes/ExifOrientation.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <png.h>

namespace mvt {

// Peeking leaves the device's position alone, so the signature is still there for the decoder to
// read. A device with fewer than 8 bytes to give is no PNG.
bool ScaledPngReader::isPng(QIODevice &device)
{
    const QByteArray head = device.peek(8);
    return head.size() == 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) == 0;
}

// The limit is raised to at least 1 by 1, so a zero or negative size cannot lead to a grid without
// cells.
ScaledPngReader::ScaledPngReader(QIODevice &device, const QSize &largest)
    : m_device(device), m_largest(largest.expandedTo(QSize(1, 1)))
{
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &ScaledPngReader::onError, &ScaledPngReader::onWarning);
    if (m_png) {
        m_info = png_create_info_struct(m_png);
        png_set_read_fn(m_png, this, &ScaledPngReader::readData);
    }
}

ScaledPngReader::~ScaledPngReader()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

void ScaledPngReader::readData(png_structp png, png_bytep data, size_t length)
{
    auto *reader = static_cast<ScaledPngReader *>(png_get_io_ptr(png));
    const auto wanted = static_cast<qint64>(length);
    // A short read must not return to libpng as if the buffer were full; png_error leaves through
    // onError instead.
    if (reader->m_device.read(reinterpret_cast<char *>(data), wanted) != wanted)
        png_error(png, "the file ends before its picture does");
}

// libpng requires that an error handler does not return, hence the jump to the setjmp in decode().
// The text is copied into a fixed member buffer first, as read() uses it after the jump.
void ScaledPngReader::onError(png_structp png, png_const_charp message)
{
    auto *reader = static_cast<ScaledPngReader *>(png_get_error_ptr(png));
    qstrncpy(reader->m_message, message, sizeof reader->m_message);
    png_longjmp(png, 1);
}

void ScaledPngReader::onWarning(png_structp, png_const_charp message)
{
    qDebug("PNG: %s", message);
}

QImage ScaledPngReader::read()
{
    if (!m_png || !m_info) {
        m_error = QStringLiteral("out of memory");
        return QImage();
    }
    if (!decode()) {
        m_error = QString::fromUtf8(m_message);
        return QImage();
    }
    return ExifOrientation::applied(averaged(), orientation());
}

QImageIOHandler::Transformations ScaledPngReader::orientation() const
{
    png_uint_32 size = 0;
    png_bytep exif = nullptr;
    if (!png_get_eXIf_1(m_png, m_info, &size, &exif) || !exif)
        return QImageIOHandler::TransformationNone;
    return ExifOrientation::fromTiff(QByteArrayView(exif, static_cast<qsizetype>(size)));
}

bool ScaledPngReader::decode()
{
    // libpng reports a failure by jumping back here; nothing between here and its calls holds an
    // object that the jump would skip.
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    readHeader();
    if (png_get_interlace_type(m_png, m_info) == PNG_INTERLACE_ADAM7) {
        for (int pass = 0; pass < 7; ++pass)
            readPass(pass);
    } else {
        readPass(-1);
    }
    // Exif data may also follow the picture's data.
    png_read_end(m_png, m_info);
    return true;
}

void ScaledPngReader::readHeader()
{
    png_read_info(m_png, m_info);
    m_width = png_get_image_width(m_png, m_info);
    m_height = png_get_image_height(m_png, m_info);
    // Every kind of PNG arrives as 8-bit red, green, blue and alpha.
    png_set_expand(m_png);
    png_set_scale_16(m_png);
    png_set_gray_to_rgb(m_png);
    png_set_add_alpha(m_png, 0xff, PNG_FILLER_AFTER);
    // Must follow the conversions above: only then do the channel count, bit depth and row size
    // describe the converted rows.
    png_read_update_info(m_png, m_info);
    if (png_get_channels(m_png, m_info) != 4 || png_get_bit_depth(m_png, m_info) != 8)
        png_error(m_png, "the pixels cannot be brought to 8-bit RGBA");

    m_row.resize(png_get_rowbytes(m_png, m_info));
    // A picture smaller than the limit keeps its size. Each side is limited on its own, so 4000 by
    // 1000 within 200 by 200 becomes 200 by 200; keeping the proportions is up to the size passed
    // in.
    m_cellsWide = static_cast<int>(std::min<quint32>(m_width, static_cast<quint32>(m_largest.width())));
    m_cellsHigh = static_cast<int>(std::min<quint32>(m_height, static_cast<quint32>(m_largest.height())));
    m_cellOfColumn.resize(m_width);
    // Ten columns into four cells go 0 0 0 1 1 2 2 2 3 3. The 64-bit product keeps wide pictures
    // from overflowing.
    for (quint32 x = 0; x < m_width; ++x)
        m_cellOfColumn[x] = static_cast<int>(quint64(x) * m_cellsWide / m_width);
    m_cells.assign(static_cast<size_t>(m_cellsWide) * m_cellsHigh, Cell());
}

// Pass -1 is the whole picture of a file that is not interlaced. Without libpng's own
// de-interlacing, each pass of an interlaced file comes as a small picture of its own (libpng skips
// the empty ones), whose pixels are put back in their places here.
void ScaledPngReader::readPass(int pass)
{
    const bool whole = pass < 0;
    const quint32 rows = whole ? m_height : PNG_PASS_ROWS(m_height, pass);
    const quint32 columns = whole ? m_width : PNG_PASS_COLS(m_width, pass);
    if (rows == 0 || columns == 0)
        return;
    for (quint32 r = 0; r < rows; ++r) {
        png_read_row(m_png, m_row.data(), nullptr);
        // In an interlaced file, row 1 of pass 0 is row 8 of the picture. Passes add to the same
        // cells, so their order does not matter to the sums.
        const quint32 y = whole ? r : PNG_ROW_FROM_PASS_ROW(r, pass);
        Cell *line = m_cells.data() + static_cast<size_t>(quint64(y) * m_cellsHigh / m_height) * m_cellsWide;
        const unsigned char *pixel = m_row.data();
        for (quint32 c = 0; c < columns; ++c, pixel += 4) {
            const quint32 x = whole ? c : PNG_COL_FROM_PASS_COL(c, pass);
            Cell &cell = line[m_cellOfColumn[x]];
            const quint64 alpha = pixel[3];
            cell.red += pixel[0] * alpha;
            cell.green += pixel[1] * alpha;
            cell.blue += pixel[2] * alpha;
            cell.alpha += alpha;
            ++cell.count;
        }
    }
}

// An opaque red of 200 and a fully transparent pixel in one cell give red 51000 / 255 = 200 and
// alpha 255 / 2, rounded to 128.
QImage ScaledPngReader::averaged() const
{
    QImage image(m_cellsWide, m_cellsHigh, QImage::Format_ARGB32);
    for (int y = 0; y < m_cellsHigh; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < m_cellsWide; ++x) {
            const Cell &cell = m_cells[static_cast<size_t>(y) * m_cellsWide + x];
            // Colours count by their opacity, so a transparent pixel brings no colour into its cell.
            const auto colour = [&cell](quint64 sum) {
                // Adding half the divisor rounds to the nearest value; a cell with no opacity gets
                // 0 instead of a division by zero.
                return cell.alpha ? static_cast<int>((sum + cell.alpha / 2) / cell.alpha) : 0;
            };
            const int alpha = cell.count ? static_cast<int>((cell.alpha + cell.count / 2) / cell.count) : 0;
            line[x] = qRgba(colour(cell.red), colour(cell.green), colour(cell.blue), alpha);
        }
    }
    return image;
}

} // namespace mvt
