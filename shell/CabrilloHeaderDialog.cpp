// CabrilloHeaderDialog: the window's fields laid out, filled from the header and checked on OK.
#include "CabrilloHeaderDialog.h"

#include "DialogSeam.h"
#include "ErrorBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ravenquay {

namespace {

using Category = CabrilloHeader::Category;

// "Operator" for CATEGORY-OPERATOR.
QString categoryCaption(Category c) {
    const QString word = CabrilloHeader::tag(c).sliced(9).toLower();
    return word.front().toUpper() + word.sliced(1);
}

QPlainTextEdit* makeMemo(const QString& objectName, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 8);
    return memo;
}

QLineEdit* makeEdit(const QString& objectName, const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

CabrilloHeaderDialog::CabrilloHeaderDialog(DialogSeam& dialogs, QWidget* parent)
    : QDialog(parent), FormStorage1(*this, QStringLiteral("TfrmCabrilloHeader")),
      LabelNote(new QLabel(this)), ComboContest(new QComboBox(this)),
      EditCallsign(makeEdit(QStringLiteral("EditCallsign"),
                            QStringLiteral("STATION_CALLSIGN of the records"), this)),
      EditSent(makeEdit(QStringLiteral("EditSent"),
                        QStringLiteral("for records without it, e.g. 14"), this)),
      EditName(makeEdit(QStringLiteral("EditName"), QString(), this)),
      MemoAddress(makeMemo(QStringLiteral("MemoAddress"), this)),
      EditEmail(makeEdit(QStringLiteral("EditEmail"), QString(), this)),
      MemoSoapbox(makeMemo(QStringLiteral("MemoSoapbox"), this)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmCabrilloHeader"));
    setWindowTitle(QStringLiteral("Cabrillo Header"));
    // The main window's font, as its own controls have it.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    LabelNote->setWordWrap(true);
    LabelNote->hide();

    ComboContest->setObjectName(QStringLiteral("ComboContest"));
    ComboContest->addItem(kFromRecords.toString());

    auto* categories = new QGroupBox(QStringLiteral("Category"), this);
    categories->setObjectName(QStringLiteral("GroupCategory"));
    auto* categoryRows = new QFormLayout(categories);
    for (const Category c : CabrilloHeader::categories()) {
        auto* box = new QComboBox(categories);
        const QString caption = categoryCaption(c);
        box->setObjectName(QStringLiteral("ComboCategory") + caption);
        box->setAccessibleName(CabrilloHeader::tag(c));
        // The empty entry writes no line.
        box->addItem(QString());
        box->addItems(CabrilloHeader::choices(c));
        categoryRows->addRow(caption, box);
        ComboCategory[static_cast<size_t>(c)] = box;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CabrilloHeaderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CabrilloHeaderDialog::reject);

    // Labels and fields in two columns, the categories beside them, the
    // soapbox below across both.
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, int columns = 1) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(field);
        // Level with a line's text, at the top of a box of lines.
        const bool lines = qobject_cast<QPlainTextEdit*>(field) != nullptr;
        grid->addWidget(caption, row, 0, Qt::AlignLeft | (lines ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(field, row++, 1, 1, columns);
    };
    addRow(QStringLiteral("Contest"), ComboContest);
    addRow(QStringLiteral("Callsign"), EditCallsign);
    addRow(QStringLiteral("Sent exchange"), EditSent);
    addRow(QStringLiteral("Name"), EditName);
    addRow(QStringLiteral("Address"), MemoAddress);
    addRow(QStringLiteral("E-mail"), EditEmail);
    grid->addWidget(categories, 0, 2, row, 1, Qt::AlignTop);
    addRow(QStringLiteral("Soapbox"), MemoSoapbox, 2);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNote);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    EditName->setMinimumWidth(260);
}

void CabrilloHeaderDialog::setContests(const QStringList& names) {
    const QString shown =
        ComboContest->currentIndex() > 0 ? ComboContest->currentText() : QString();
    ComboContest->clear();
    ComboContest->addItem(kFromRecords.toString());
    ComboContest->addItems(names);
    ComboContest->setCurrentIndex(qMax(0, ComboContest->findText(shown)));
}

void CabrilloHeaderDialog::setHeader(const CabrilloHeader& header) {
    const auto show = [](QComboBox* box, const QString& value, int otherwise) {
        const int at =
            value.trimmed().isEmpty() ? -1 : box->findText(value.trimmed(), Qt::MatchFixedString);
        box->setCurrentIndex(at > 0 ? at : otherwise);
    };
    show(ComboContest, header.contest, 0);
    for (const Category c : CabrilloHeader::categories())
        show(combo(c), header[c], 0);
    EditCallsign->setText(header.callsign);
    EditSent->setText(header.sent);
    EditName->setText(header.name);
    MemoAddress->setPlainText(header.address);
    EditEmail->setText(header.email);
    MemoSoapbox->setPlainText(header.soapbox);
}

CabrilloHeader CabrilloHeaderDialog::header() const {
    CabrilloHeader header;
    header.contest = ComboContest->currentIndex() > 0 ? ComboContest->currentText() : QString();
    for (const Category c : CabrilloHeader::categories())
        header[c] = combo(c)->currentText();
    header.callsign = EditCallsign->text();
    header.sent = EditSent->text();
    header.name = EditName->text();
    header.address = MemoAddress->toPlainText();
    header.email = EditEmail->text();
    header.soapbox = MemoSoapbox->toPlainText();
    return header;
}

void CabrilloHeaderDialog::setNote(const QString& note) {
    LabelNote->setText(note);
    LabelNote->setVisible(!note.isEmpty());
}

void CabrilloHeaderDialog::accept() {
    if (const QString why = header().problem(); !why.isEmpty()) {
        ErrorBox::show(dialogs_, this, why);
        return;
    }
    QDialog::accept();
}

} // namespace ravenquay
