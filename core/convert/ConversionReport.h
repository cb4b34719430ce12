// ConversionWarning, ConversionReport: what a conversion could not place, at a line of the log.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace ravenquay {

// One thing a conversion could not place, at a line of the log (from 1).
struct ConversionWarning {
    qint64 line = 0;
    QString text;
};

// What a conversion could not place: a warning per line at fault (the first
// kKept of them kept, the rest counted), and each mode code without an ADIF
// mode once, with its count and first line.
class ConversionReport {
public:
    static constexpr qsizetype kKept = 1000;

    void warn(qint64 line, QString text);
    void unmappedMode(qint64 line, QStringView code);
    // A warning about the log as a whole (its contest), given at the line where
    // it first mattered: the same text is kept once, at its first line.
    void warnOnce(qint64 line, QString text);
    // Takes the warnings of a later part of the log whose line 1 is line
    // linesBefore + 1 of the whole.
    void append(const ConversionReport& later, qint64 linesBefore);

    // The kept warnings and one per unmapped mode code, in line order.
    std::vector<ConversionWarning> warnings() const;
    // Every warning, kept or not.
    qint64 count() const noexcept {
        return static_cast<qint64>(kept_.size()) + dropped_ + static_cast<qint64>(modes_.size()) +
               static_cast<qint64>(once_.size());
    }
    // Warnings counted but not kept.
    qint64 dropped() const noexcept { return dropped_; }
    bool isEmpty() const noexcept { return count() == 0; }

private:
    struct Mode {
        QString code;
        qint64 count = 0;
        qint64 first = 0;
    };
    std::vector<ConversionWarning> kept_;
    qint64 dropped_ = 0;
    std::vector<Mode> modes_;
    std::vector<ConversionWarning> once_;
};

} // namespace ravenquay
