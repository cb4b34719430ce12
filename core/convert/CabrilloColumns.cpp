// CabrilloColumns: how a problem names a record.
#include "CabrilloColumns.h"

#include <QStringList>

namespace ravenquay {

// How a problem names a record: "K1AB 20231125 1200", and what is missing
// said rather than left blank: "K1AB 20231125, no TIME_ON", "?, no QSO_DATE
// or TIME_ON".
QString CabrilloColumns::recordNamed(QStringView call, QStringView date, QStringView time) {
    QString named = call.isEmpty() ? QStringLiteral("?") : call.toString();
    QStringList missing;
    for (const auto& [value, name] :
         {std::pair{date, QStringView(u"QSO_DATE")}, std::pair{time, QStringView(u"TIME_ON")}}) {
        if (value.isEmpty())
            missing.append(name.toString());
        else
            named += u' ' + value.toString();
    }
    if (!missing.isEmpty())
        named += QStringLiteral(", no ") + missing.join(QStringLiteral(" or "));
    return named;
}

} // namespace ravenquay
