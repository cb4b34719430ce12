// Info: the window made, and the text it shows.
#include "Info.h"

#include "FileLocations.h"
#include "GradientPanel.h"
#include "RaisedLabel.h"

#include <QFont>

namespace ravenquay {

namespace {

QFont tahoma(int pixelSize, bool bold) {
    // Where Tahoma is missing the font matcher picks the nearest sans serif.
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

TfrmInfo::TfrmInfo(QString programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      RzPanel1(new GradientPanel(this)), RzLabel1(new RaisedLabel(RzPanel1)),
      FormStorage1(*this, QStringLiteral("TfrmInfo")), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info"));
    setFont(tahoma(11, false));
    setFixedSize(kClientWidth, kClientHeight);

    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    RzLabel1->setGeometry(72, 24, 263, 100);
    RzLabel1->setFont(tahoma(21, true));
    RzLabel1->setTextColor(QColor(0x00, 0x00, 0x80)); // navy
    RzLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    RzLabel1->setWordWrap(true);
    RzLabel1->setText(infoText());

    FormCreate(this);
}

QString TfrmInfo::infoText() {
    return QStringLiteral("Made by the Ravenquay team\nSupport: info@example.org");
}

void TfrmInfo::FormCreate(QObject*) {
    FormStorage1.setIniFileName(FileLocations::forProgram(programFolder_).settingsFile(),
                                FormStorage::Folder::MadeAtFirstWrite);
}

} // namespace ravenquay
