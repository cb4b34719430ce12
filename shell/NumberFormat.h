// NumberFormat: numbers read and written with '.' whatever the regional settings.
#pragma once

namespace ravenquay {

// The program reads and writes numbers with "." as decimal separator whatever
// the user's regional settings say.
//
// The conversion never asks the locale (it parses and formats frequencies
// digit by digit), but the C library's number functions and QLocale() do, and
// on Unix the application object itself takes the user's locale over into the
// C library (setlocale(LC_ALL, "")). So apply() runs right after the
// application object is made and before any window exists; it sets the C
// library's numeric category to "C" and makes the C locale QLocale's default.
// Everything else from the user's locale (language, collation, text encoding)
// stays as it was.
class NumberFormat {
  public:
    static void apply();
    // Whether both the C library and QLocale() use "." now.
    static bool usesDecimalPoint();
};

} // namespace ravenquay
