// QtDialogSeam: each call of the seam made a Qt dialog or message box.
#include "QtDialogSeam.h"

#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>

namespace ravenquay {

std::unique_ptr<QFileDialog> QtDialogSeam::makeFileDialog(QWidget* parent,
                                                          const FileRequest& request,
                                                          QFileDialog::AcceptMode mode) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(request.objectName);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(request.filters);
    if (!request.selectedFilter.isEmpty())
        dialog->selectNameFilter(request.selectedFilter);
    else if (!request.filters.isEmpty())
        dialog->selectNameFilter(request.filters.front());
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

QString QtDialogSeam::run(QWidget* parent, FileRequest& request, QFileDialog::AcceptMode mode) {
    const std::unique_ptr<QFileDialog> dialog = makeFileDialog(parent, request, mode);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    const QString path = dialog->selectedFiles().front();
    request.remember(path, dialog->selectedNameFilter());
    return path;
}

QString QtDialogSeam::openFileName(QWidget* parent, FileRequest& request) {
    return run(parent, request, QFileDialog::AcceptOpen);
}

QString QtDialogSeam::saveFileName(QWidget* parent, FileRequest& request) {
    return run(parent, request, QFileDialog::AcceptSave);
}

QString QtDialogSeam::boxText(const QString& text) {
    if (text.size() <= kBoxTextLimit)
        return text;
    return text.first(kBoxTextLimit) + QChar(0x2026);
}

void QtDialogSeam::errorBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, boxText(text), QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogSeam::closeBox(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, boxText(text), QMessageBox::Close, parent);
    box.exec();
}

void QtDialogSeam::execModal(QDialog* dialog) {
    if (dialog)
        dialog->exec();
}

bool QtDialogSeam::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace ravenquay
