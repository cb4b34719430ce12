// QsoFieldViews: the ten fields of one QSO line as views, with the buffers some live in.
#pragma once

#include "Frequency.h"

#include <QStringView>
#include <QVarLengthArray>

namespace ravenquay {

// The ten fields of one QSO line (see QsoFields) as views, so that a log is
// parsed without a string per field: most are slices of the line; the
// frequency, a date that lost its dashes and an exchange that took a reference
// live in the buffers below, the mode name in the mode table. Valid while the
// line, the mode table and this object are left alone.
struct QsoFieldViews {
    QStringView freq;
    QStringView mode;
    QStringView date;
    QStringView time;
    QStringView sentcall;
    QStringView sentrst;
    QStringView sentexch;
    QStringView rcvdcall;
    QStringView rcvdrst;
    QStringView rcvdexch;

    Frequency::Buffer freqBuffer;
    QVarLengthArray<char16_t, 16> dateBuffer;
    QVarLengthArray<char16_t, 32> sentexchBuffer;

    QsoFieldViews() = default;
    // A copy would point into the original's buffers.
    QsoFieldViews(const QsoFieldViews&) = delete;
    QsoFieldViews& operator=(const QsoFieldViews&) = delete;
};

} // namespace ravenquay
