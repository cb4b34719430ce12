// Draws the program icon: a mast sending radio waves on a dark cyan tile.
// Writes ravenquay.png (64 px, the window icon) and ravenquay.ico (16, 24, 32,
// 48 and 256 px, PNG-compressed entries) into the folder given. Run by
// scripts/make-icon.sh; the results are kept in resources/.
//
// draw-icon --hicolor FOLDER NAME SIZE... writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png
// for each size: the icon theme of an installed program, drawn at build time.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cstdio>

namespace {

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, QColor(0x1b, 0x5e, 0x66));
    tile.setColorAt(1, QColor(0x0a, 0x24, 0x28));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 11, 11);

    // Small sizes get bolder strokes so that the waves survive.
    const double stroke = size <= 24 ? 5.0 : 3.5;
    QPen wave(QColor(0x5f, 0xe0, 0xe6), stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wave);
    p.setBrush(Qt::NoBrush);
    const QPointF top(32, 22);
    const int rings = size <= 24 ? 2 : 3;
    for (int i = 1; i <= rings; ++i) {
        const double r = 7.0 * i + (size <= 24 ? 3 : 0);
        const QRectF box(top.x() - r, top.y() - r, 2 * r, 2 * r);
        p.drawArc(box, 16 * -35, 16 * 70); // right of the mast top
        p.drawArc(box, 16 * 145, 16 * 70); // left of it
    }

    QPen mast(QColor(0xf2, 0xfd, 0xfd), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mast);
    QPainterPath legs;
    legs.moveTo(22, 56);
    legs.lineTo(32, 22);
    legs.lineTo(42, 56);
    p.drawPath(legs);
    p.drawLine(QPointF(26.5, 41), QPointF(37.5, 41));
    p.setBrush(QColor(0xf2, 0xfd, 0xfd));
    p.drawEllipse(top, stroke * 0.6, stroke * 0.6);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An .ico file is a directory of images; Windows reads PNG-compressed entries.
QByteArray ico(const QList<int>& sizes) {
    QList<QByteArray> images;
    for (int size : sizes)
        images.append(png(draw(size)));
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(sizes.size());
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint8 edge = sizes[i] >= 256 ? 0 : quint8(sizes[i]);
        s << edge << edge << quint8(0) << quint8(0) << quint16(1) << quint16(32)
          << quint32(images[i].size()) << offset;
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        s.writeRawData(image.constData(), int(image.size()));
    return out;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeThemeIcons(const QDir& theme, const QString& name, const QStringList& sizes) {
    for (const QString& text : sizes) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size <= 0)
            return false;
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(folder) ||
            !write(theme.filePath(folder + QStringLiteral("/") + name + QStringLiteral(".png")),
                   png(draw(size))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 5 && args.at(1) == QStringLiteral("--hicolor"))
        return writeThemeIcons(QDir(args.at(2)), args.at(3), args.mid(4)) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-icon FOLDER | draw-icon --hicolor FOLDER NAME SIZE...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool ok =
        write(folder.filePath(QStringLiteral("ravenquay.png")), png(draw(64))) &&
        write(folder.filePath(QStringLiteral("ravenquay.ico")), ico({16, 24, 32, 48, 256}));
    return ok ? 0 : 1;
}
