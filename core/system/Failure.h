// Failure: the one kind of error the program raises, with the message the user reads.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace ravenquay {

// The one kind of error the program raises: a failure that ends the running
// command, carrying the message the user reads.
class Failure : public std::exception {
public:
    explicit Failure(QString message);

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override;

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace ravenquay
