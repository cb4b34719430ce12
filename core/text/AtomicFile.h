// AtomicFile: a file written beside its target and put in its place in one step.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace ravenquay {

// A file written beside its target under a temporary name and put in its
// place in one step: until then the old file stays as it was, and a file not
// put in place leaves nothing behind. Every failure keeps the system's own
// reason ("No space left on device"), also when it comes at the end, from the
// disk or from the rename.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each returns false on failure, with the reason in errorString(); the
    // temporary file is then gone.
    bool open();
    // On Linux the disk is asked to start on each few megabytes as they are
    // written, so that commit() waits only for the last of them.
    bool write(QByteArrayView bytes);
    // Waits until the bytes are on disk, then puts the file in place.
    bool commit();
    // For many files at once: finish() closes the file without waiting for
    // the disk, syncFileSystem() waits for all of them, publish() puts each in
    // place.
    bool finish();
    bool publish();
    static bool syncFileSystem(const QString& folder, QString& reason);

    const QString& errorString() const noexcept { return error_; }
    // The open file's descriptor, -1 where there is none.
    int handle() const noexcept;

private:
    bool fail(int error);
    void discard() noexcept;

    QString path_;
    QString error_;
#if defined(Q_OS_UNIX)
    QString temporary_;
    int fd_ = -1;
    bool finished_ = false;
    qint64 written_ = 0;
    qint64 writebackStart_ = 0;
    static constexpr qint64 kWritebackBytes = qint64{2} << 20;
#else
    std::unique_ptr<QSaveFile> file_;
#endif
};

} // namespace ravenquay
