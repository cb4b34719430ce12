// Prints the file type of each file named, one per line, as the shared file
// type database seen through XDG_DATA_DIRS gives it: what a file manager uses
// to offer "Open with".
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files)
        std::printf("%s\n", qPrintable(database.mimeTypeForFile(file).name()));
    return files.isEmpty() ? 2 : 0;
}
