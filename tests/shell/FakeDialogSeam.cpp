#include "FakeDialogSeam.h"

QString FakeDialogSeam::answer(std::deque<Answer>& answers, std::vector<FileRequest>& log,
                               FileRequest& request) {
    log.push_back(request);
    if (answers.empty())
        return QString();
    const Answer next = answers.front();
    answers.pop_front();
    if (!next.path.isEmpty())
        request.remember(next.path, next.filter);
    return next.path;
}

QString FakeDialogSeam::openFileName(QWidget*, FileRequest& request) {
    return answer(openAnswers, openRequests, request);
}

QString FakeDialogSeam::saveFileName(QWidget*, FileRequest& request) {
    return answer(saveAnswers, saveRequests, request);
}

void FakeDialogSeam::errorBox(QWidget*, const QString& caption, const QString& text) {
    errorBoxes.push_back({caption, text});
}

void FakeDialogSeam::closeBox(QWidget*, const QString& caption, const QString& text) {
    closeBoxes.push_back({caption, text});
}

void FakeDialogSeam::execModal(QDialog* dialog) {
    modals.push_back(dialog);
    if (onModal)
        onModal(dialog);
}

bool FakeDialogSeam::openUrl(const QUrl& url) {
    openedUrls.push_back(url);
    return urlOpens;
}
