// AdifValues: the ranges and enumerations of ADIF's typed exchange fields.
#pragma once

#include <QStringView>

#include <span>

namespace ravenquay {

// What ADIF 3.1.4 accepts in its typed exchange fields: the ranges of the
// zone and age fields and the enumerations of ARRL sections and of the
// primary administrative subdivisions the program knows. Codes compare
// without regard to case.
class AdifValues {
public:
    // CQZ, MY_CQ_ZONE: 1 to 40.
    static bool isCqZone(int zone) noexcept { return zone >= 1 && zone <= 40; }
    // ITUZ, MY_ITU_ZONE: 1 to 90.
    static bool isItuZone(int zone) noexcept { return zone >= 1 && zone <= 90; }
    // AGE: 0 to 120.
    static bool isAge(int age) noexcept { return age >= 0 && age <= 120; }

    // A code of ADIF's ARRL_Section enumeration ("DX" is none).
    static bool isArrlSection(QStringView code) noexcept;

    // A US state (DXCC 291, with Alaska and Hawaii) or a Canadian province or
    // territory (DXCC 1): what STATE holds for the stations of North America.
    static bool isUsStateOrCanadianProvince(QStringView code) noexcept;

    // Whether the program holds ADIF's subdivision list for the DXCC entity.
    static bool knowsSubdivisions(int dxcc) noexcept;
    // A code of ADIF's Primary_Administrative_Subdivision list for the DXCC
    // entity; false for an entity whose list the program does not hold.
    static bool isSubdivision(int dxcc, QStringView code) noexcept;
};

} // namespace ravenquay
