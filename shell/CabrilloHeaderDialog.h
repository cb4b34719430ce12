// CabrilloHeaderDialog: the Cabrillo Header window.
#pragma once

#include "CabrilloHeader.h"
#include "FormStorage.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ravenquay {

class DialogSeam;

// The Cabrillo Header window: asks for what an ADIF log cannot give a Cabrillo
// log's header (see CabrilloHeader). Shown modally through the dialog seam; OK
// refuses values that cannot head a log and says why in the error box.
class CabrilloHeaderDialog final : public QDialog {
    Q_OBJECT
public:
    CabrilloHeaderDialog(DialogSeam& dialogs, QWidget* parent);

    // The contests offered below "(from the records)": the contest table's
    // Cabrillo names. The contest shown stays when it is among them.
    void setContests(const QStringList& names);
    // Shows header's values; a contest or category that is not offered shows
    // as "(from the records)" or empty.
    void setHeader(const CabrilloHeader& header);
    CabrilloHeader header() const;
    // A line above the fields that says why the window opened; empty hides it.
    void setNote(const QString& note);

    // Closes the window only when header().problem() is empty.
    void accept() override;

    static constexpr QStringView kFromRecords = u"(from the records)";

    // Where the window was, kept in the settings file as the Info window's.
    FormStorage FormStorage1;
    QLabel* LabelNote;
    QComboBox* ComboContest;
    std::array<QComboBox*, CabrilloHeader::kCategoryCount> ComboCategory; // by Category
    QLineEdit* EditCallsign;
    QLineEdit* EditSent;
    QLineEdit* EditName;
    QPlainTextEdit* MemoAddress;
    QLineEdit* EditEmail;
    QPlainTextEdit* MemoSoapbox;

private:
    QComboBox* combo(CabrilloHeader::Category c) const {
        return ComboCategory[static_cast<size_t>(c)];
    }

    DialogSeam& dialogs_;
};

} // namespace ravenquay
