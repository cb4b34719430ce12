// PortableCall: a call split at its '/' into what each part says.
#pragma once

#include <QChar>
#include <QStringView>

namespace ravenquay {

// A call as stations sign it, split at its '/' into what each part says:
// "DL/K1ABC/P" is K1ABC signing DL, portable; "K1ABC/4" is K1ABC in call area
// 4; "K1ABC/MM" is K1ABC maritime mobile. The parts that only say how a
// station works (P, M, A, QRP, QRPP, LH, AE, AG) do not change where it is and
// are left out. Parts are views into the call given.
class PortableCall {
public:
    // call in capitals, without blanks.
    explicit PortableCall(QStringView call) noexcept;

    // Whether a part is MM or AM: on a ship or an aircraft, in no country.
    bool maritime() const noexcept { return maritime_; }
    // The digit of a part that is one digit alone ("K1ABC/4"), else QChar().
    QChar area() const noexcept { return area_; }
    // How many parts say where the station is or who it is (0, 1 or 2; a third
    // and later ones are not read).
    int parts() const noexcept { return parts_; }

    // The station's own call and the prefix it signs where it is (empty: none).
    struct Sides {
        QStringView home;
        QStringView designator;
    };
    // Of two parts the prefix is the one known(part) says is a prefix where
    // it does not say so of the other; else the shorter; else the first
    // ("DL/K1ABC", "K1ABC/DL", "KH6/K1ABC").
    template <typename Known> Sides sides(const Known& known) const {
        if (parts_ < 2)
            return {part_[0], {}};
        const bool first = known(part_[0]);
        const bool second = known(part_[1]);
        if (first != second)
            return first ? Sides{part_[1], part_[0]} : Sides{part_[0], part_[1]};
        return sides();
    }
    // By length alone: the shorter part is the prefix, the first of two alike.
    Sides sides() const noexcept;

private:
    QStringView part_[2];
    int parts_ = 0;
    QChar area_;
    bool maritime_ = false;
};

} // namespace ravenquay
