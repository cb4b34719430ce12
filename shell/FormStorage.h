// FormStorage: where a window was, one section of the settings file per window.
#pragma once

#include "ScreenMetrics.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace ravenquay {

class Failure;

// Remembers where a window was: one section of the settings file per window,
// position only. Keys, in the order they are first written:
//
//   FormVersion=0
//   Flags=<placement flags>            0 here; Windows' own flags there
//   ShowCmd=<show state>               1 normal, 2 minimised, 3 maximised
//   PixelsPerInch=<screen dots per inch>
//   MinMaxPos(WxH)=-1,-1,-1,-1         minimised and maximised positions
//   MinMaxPos=-1,-1,-1,-1
//   NormPos(WxH)=left,top,right,bottom the window's frame, right and bottom exclusive
//   NormPos=left,top,right,bottom
//   Visible=0                          0 when the window closed, 1 when destroyed open
//
// WxH is the primary screen's size in pixels. A window hooks a store in with a
// member and one call in its creation handler:
//
//   FormStorage FormStorage1{*this, QStringLiteral("TForm1")};
//   FormStorage1.setIniFileName(FormStorage::settingsPath(programFolder));
//
// As a member it is destroyed while the window still has its geometry, which is
// what the save at destruction needs; it must not outlive the window's QWidget
// part (it is no QObject child of the window for that reason).
//
// From then on the store restores the window's position each time it is shown,
// saves it each time it is closed (hidden by close(), a dialog's accept/reject or
// the close button), and once more on destruction if the window was shown and not
// saved since. A window that was never shown writes nothing.
class FormStorage final : public QObject {
public:
    FormStorage(QWidget& form, QString section);
    ~FormStorage() override;

    FormStorage(const FormStorage&) = delete;
    FormStorage& operator=(const FormStorage&) = delete;

    static constexpr QStringView kFileName = u"Ravenquay.ini";
    // The settings file in the program's folder.
    static QString settingsPath(const QString& programFolder);

    // Whether a save makes the file's folder first (a per-user settings folder
    // does not exist before the first run) or fails when it is missing.
    enum class Folder { MustExist, MadeAtFirstWrite };
    // Until a path is given the store neither restores nor saves.
    void setIniFileName(const QString& path, Folder folder = Folder::MustExist) {
        iniFileName_ = path;
        folder_ = folder;
    }
    const QString& iniFileName() const noexcept { return iniFileName_; }
    const QString& section() const noexcept { return section_; }

    // Fixed screen metrics in place of the primary screen's (tests).
    void setScreenMetrics(std::optional<ScreenMetrics> metrics) { metrics_ = metrics; }
    ScreenMetrics screenMetrics() const;

    // Receives the failure of a save made on the window's behalf ("Unable to
    // write to <path>"); the window goes on closing. Without a handler the
    // failure is only logged.
    void setFailureHandler(std::function<void(const Failure&)> handler) {
        failureHandler_ = std::move(handler);
    }

    // Moves the window to its stored place when the stored placement applies.
    // Returns whether it did.
    bool restore();

    enum class Visibility { Closed, Open };
    // Writes the window's placement; throws Failure when the file cannot be written.
    void save(Visibility visibility);

    static QString screenSuffix(QSize screen);
    // The first four integers of a position value, separated by commas or
    // blanks; a word that is not a decimal integer, or a missing one, reads as 0.
    static std::array<int, 4> parsePosition(QStringView value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveReporting(Visibility visibility);
    // The window's frame as it stands now.
    QRect currentFrame() const;
    QRect normalFrame() const;
    // Puts the frame at pendingFrame_ once the window manager has framed the
    // window, then checks again until it stands there (a bounded number of times).
    void placeFrame();

    QPointer<QWidget> form_;
    // The frame at the last event the window got while shown.
    std::optional<QRect> shownFrame_;
    QString section_;
    QString iniFileName_;
    Folder folder_ = Folder::MustExist;
    std::optional<ScreenMetrics> metrics_;
    std::function<void(const Failure&)> failureHandler_;
    // Shown (restored) since the last save: destruction must still save.
    bool unsaved_ = false;
    // Where the frame belongs until the window manager has framed the window.
    std::optional<QPoint> pendingFrame_;
    QTimer frameCheck_;
    int frameChecksLeft_ = 0;
    int frameMovesLeft_ = 0;
};

} // namespace ravenquay
