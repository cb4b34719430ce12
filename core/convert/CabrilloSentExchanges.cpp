// CabrilloSentExchanges: a sent exchange kept with the fields it was made of.
#include "CabrilloSentExchanges.h"

namespace ravenquay {

void CabrilloSentExchanges::keep(Record record) {
    Kept& made = kept_[1 - last_];
    made.fields.truncate(0);
    for (size_t i = 0; i < std::size(kSentFields); ++i) {
        const QStringView v = CabrilloFields::of(record, kSentFields[i]);
        made.lengths[i] = v.size();
        made.fields.append(v);
    }
    made.kept = true;
    last_ = 1 - last_;
}

} // namespace ravenquay
