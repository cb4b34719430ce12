// DialogSeam: the seam every dialog and message box of the program goes through.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

namespace ravenquay {

// Every dialog and message box of the program goes through this seam, and so
// does every page it hands to another program, so that tests drive the
// handlers with scripted answers and never open a real modal window or a
// browser. The program uses QtDialogSeam; tests use a fake.
class DialogSeam {
  public:
    virtual ~DialogSeam() = default;

    // What a file dialog is opened with, and what it hands back: the folder and
    // filter entry last used are kept here between openings.
    struct FileRequest {
        QStringList filters;    // entries such as "ADIF (*.adi)"
        QString selectedFilter; // entry shown first; the one chosen afterwards
        QString directory;      // folder shown first; the chosen file's folder afterwards
        QString fileName;       // proposed name
        QString objectName;     // the dialog's object name, so it can be found while shown

        // What a confirmed dialog leaves for the next opening.
        void remember(const QString& chosenPath, const QString& chosenFilter) {
            const QFileInfo chosen(chosenPath);
            directory = chosen.absolutePath();
            fileName = chosen.fileName();
            if (!chosenFilter.isEmpty())
                selectedFilter = chosenFilter;
        }
    };

    // The chosen file's path, or an empty string when the user cancelled.
    virtual QString openFileName(QWidget* parent, FileRequest& request) = 0;
    // As openFileName; the user is asked before an existing file is replaced.
    virtual QString saveFileName(QWidget* parent, FileRequest& request) = 0;

    // The plain message box with the error icon and one OK button.
    virtual void errorBox(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A message box with the error icon and one Close button.
    virtual void closeBox(QWidget* parent, const QString& caption, const QString& text) = 0;

    // Shows a window modally and returns when it is closed.
    virtual void execModal(QDialog* dialog) = 0;

    // Opens url in the program the desktop has for it (a page of the manual in
    // the browser); false when none took it. A seam that shows nothing opens
    // nothing.
    virtual bool openUrl(const QUrl& url) {
        static_cast<void>(url);
        return false;
    }
};

} // namespace ravenquay
