// ModeLookup: what the QSO line parser asks of a mode table.
#pragma once

#include <QStringView>

namespace ravenquay {

// What the QSO line parser asks of a mode table: the name a mode code stands
// for. The table itself lies above this library, where the formats meet.
class ModeLookup {
public:
    virtual ~ModeLookup() = default;
    // The name for code; the view lasts until the next lookup.
    virtual QStringView modeView(QStringView code) const = 0;

protected:
    ModeLookup() = default;
    ModeLookup(const ModeLookup&) = default;
    ModeLookup& operator=(const ModeLookup&) = default;
};

} // namespace ravenquay
