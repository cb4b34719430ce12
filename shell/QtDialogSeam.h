// QtDialogSeam: the seam as the user meets it, Qt's file dialogs and message boxes.
#pragma once

#include "DialogSeam.h"

#include <QFileDialog>

#include <memory>

namespace ravenquay {

// The seam as the user meets it: Qt's file dialogs and message boxes.
class QtDialogSeam final : public DialogSeam {
  public:
    QString openFileName(QWidget* parent, FileRequest& request) override;
    QString saveFileName(QWidget* parent, FileRequest& request) override;
    void errorBox(QWidget* parent, const QString& caption, const QString& text) override;
    void closeBox(QWidget* parent, const QString& caption, const QString& text) override;
    void execModal(QDialog* dialog) override;
    bool openUrl(const QUrl& url) override;

    // The dialog a request opens, not yet shown. The open dialog takes names of
    // files that do not exist (the load then reports it); the save dialog asks
    // before replacing a file; neither adds an extension to a typed name.
    static std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileRequest& request,
                                                       QFileDialog::AcceptMode mode);

    // What a message box shows of text: a message can quote a whole line of a
    // log, and a box laying out megabytes would freeze the window, so a very
    // long text is cut with an ellipsis.
    static QString boxText(const QString& text);
    static constexpr qsizetype kBoxTextLimit = 2000;

  private:
    static QString run(QWidget* parent, FileRequest& request, QFileDialog::AcceptMode mode);
};

} // namespace ravenquay
