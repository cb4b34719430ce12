#pragma once

#include "DialogSeam.h"

#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

// Scripted answers in place of the user: each file dialog takes the next
// answer (an empty one, or none left, is a cancel); boxes and modal windows are
// recorded, never shown. A modal window is handed to onModal, when set, which
// plays the user (fills it in, accepts it).
class FakeDialogSeam final : public ravenquay::DialogSeam {
  public:
    struct Answer {
        QString path;   // empty: the user cancels
        QString filter; // the filter entry the user picks; empty: left as offered
    };
    struct Box {
        QString caption;
        QString text;
    };

    std::deque<Answer> openAnswers;
    std::deque<Answer> saveAnswers;
    std::vector<FileRequest> openRequests; // as each dialog was opened
    std::vector<FileRequest> saveRequests;
    std::vector<Box> errorBoxes;
    std::vector<Box> closeBoxes;
    std::vector<QDialog*> modals;
    std::function<void(QDialog*)> onModal;
    std::vector<QUrl> openedUrls; // as the program asked the desktop to open them
    bool urlOpens = true;         // what the desktop answers


    QString openFileName(QWidget* parent, FileRequest& request) override;
    QString saveFileName(QWidget* parent, FileRequest& request) override;
    void errorBox(QWidget* parent, const QString& caption, const QString& text) override;
    void closeBox(QWidget* parent, const QString& caption, const QString& text) override;
    void execModal(QDialog* dialog) override;
    bool openUrl(const QUrl& url) override;

  private:
    static QString answer(std::deque<Answer>& answers, std::vector<FileRequest>& log,
                          FileRequest& request);
};
