// AtomicFile: the temporary file written, flushed and renamed, the system's reason kept on failure.
#include "AtomicFile.h"

#include "ErrnoText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ravenquay {

AtomicFile::AtomicFile(QString path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail(int error) {
    error_ = errnoText(error);
    discard();
    return false;
}

#if defined(Q_OS_UNIX)

bool AtomicFile::open() {
    const QFileInfo target(path_);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + QFile::encodeName(target.fileName()) + '.' +
                                QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = QFile::decodeName(name);
            break;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    if (fd_ < 0)
        return fail(EEXIST);
    // A file replaced keeps its permissions; a new one gets those of any new
    // file (the umask applied above).
    struct stat old {};
    if (::stat(QFile::encodeName(path_).constData(), &old) == 0 &&
        ::fchmod(fd_, old.st_mode & 07777) != 0)
        return fail(errno);
    return true;
}

bool AtomicFile::write(QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
    written_ += bytes.size();
#if defined(Q_OS_LINUX) && defined(SYNC_FILE_RANGE_WRITE)
    // Advice only, in parallel with whatever makes the next bytes; errors
    // show at commit.
    if (written_ - writebackStart_ >= kWritebackBytes) {
        (void)::sync_file_range(fd_, writebackStart_, written_ - writebackStart_,
                                SYNC_FILE_RANGE_WRITE);
        writebackStart_ = written_;
    }
#endif
    return true;
}

bool AtomicFile::finish() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0)
        return fail(errno);
    finished_ = true;
    return true;
}

bool AtomicFile::commit() {
    if (::fdatasync(fd_) != 0)
        return fail(errno);
    return finish() && publish();
}

bool AtomicFile::publish() {
    if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) !=
        0)
        return fail(errno);
    temporary_.clear();
    return true;
}

bool AtomicFile::syncFileSystem(const QString& folder, QString& reason) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#if defined(Q_OS_LINUX)
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
#else
    const bool synced = fd >= 0 && (::sync(), true);
#endif
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        reason = errnoText(error);
    return synced;
}

int AtomicFile::handle() const noexcept {
    return fd_;
}

void AtomicFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(std::exchange(temporary_, QString())).constData());
}

#else

// Elsewhere Qt's own atomic file does the work; its reasons are what it gives.
bool AtomicFile::open() {
    file_ = std::make_unique<QSaveFile>(path_);
    if (file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    error_ = file_->errorString();
    discard();
    return false;
}

bool AtomicFile::write(QByteArrayView bytes) {
    if (file_->write(bytes.data(), bytes.size()) == bytes.size())
        return true;
    error_ = file_->errorString();
    discard();
    return false;
}

bool AtomicFile::finish() {
    return true;
}

bool AtomicFile::commit() {
    if (file_->commit()) {
        file_.reset();
        return true;
    }
    error_ = file_->errorString();
    discard();
    return false;
}

bool AtomicFile::publish() {
    return commit();
}

bool AtomicFile::syncFileSystem(const QString&, QString&) {
    return true;
}

int AtomicFile::handle() const noexcept {
    return file_ ? file_->handle() : -1;
}

void AtomicFile::discard() noexcept {
    if (file_ && file_->isOpen())
        file_->cancelWriting();
    file_.reset();
}

#endif

} // namespace ravenquay
