// SeenBands: the bands of a log's QSOs, numbered as they are first seen.
#pragma once

#include <QStringView>

#include <vector>

namespace ravenquay {

// The bands of a log's QSOs as the checks across lines meet them, each a
// small number; views of the band table's text (AdifBands).
class SeenBands {
public:
    // The index of band among those seen, a new one added.
    int indexOf(QStringView band) {
        // Bands are views of the band table's text: the same view nearly
        // always, compared first by where it is (comparing the texts of each
        // QSO's band took a quarter of the ordered work).
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i].data() == band.data() && bands_[i].size() == band.size())
                return static_cast<int>(i);
        for (size_t i = 0; i < bands_.size(); ++i)
            if (bands_[i] == band)
                return static_cast<int>(i);
        bands_.push_back(band);
        return static_cast<int>(bands_.size()) - 1;
    }

    // The band of an index indexOf() gave.
    QStringView operator[](size_t index) const { return bands_[index]; }

private:
    std::vector<QStringView> bands_;
};

} // namespace ravenquay
