// Writes a PNG of a part of the X screen, as the screen shows it now: the
// manual's pictures of the real window (scripts/screenshots.sh).
//
//   window_shot OUT.png X Y WIDTH HEIGHT
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: window_shot OUT.png X Y WIDTH HEIGHT\n");
        return 2;
    }
    int box[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        box[i] = args[i + 2].toInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "window_shot: '%s' is not a number\n", qPrintable(args[i + 2]));
            return 2;
        }
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "window_shot: no screen\n");
        return 1;
    }
    const QImage image = screen->grabWindow(0, box[0], box[1], box[2], box[3])
                             .toImage()
                             .convertToFormat(QImage::Format_RGB888);
    if (image.isNull() || !image.save(args[1], "PNG", 0)) {
        std::fprintf(stderr, "window_shot: could not write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
