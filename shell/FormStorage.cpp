// FormStorage: a window's placement read from its section (tied to the screen) and written
// back.
#include "FormStorage.h"

#include "Failure.h"
#include "IniFile.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMargins>
#include <QWindow>
#include <QtDebug>

#include <charconv>
#include <limits>

namespace ravenquay {

namespace {

constexpr QStringView kFormVersion = u"FormVersion";
constexpr QStringView kFlags = u"Flags";
constexpr QStringView kShowCmd = u"ShowCmd";
constexpr QStringView kPixelsPerInch = u"PixelsPerInch";
constexpr QStringView kMinMaxPos = u"MinMaxPos";
constexpr QStringView kNormPos = u"NormPos";
constexpr QStringView kVisible = u"Visible";

// The show states Windows reports for a window.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// Minimised and maximised positions the platform does not report.
constexpr QStringView kNoMinMaxPos = u"-1,-1,-1,-1";

// A decimal integer with an optional sign that fits an int; nothing else.
std::optional<int> parseInteger(QStringView word) {
    char ascii[64];
    if (word.isEmpty() || word.size() > qsizetype(sizeof ascii))
        return std::nullopt;
    qsizetype n = 0;
    for (QChar c : word) {
        if (c.unicode() > 127)
            return std::nullopt;
        ascii[n++] = static_cast<char>(c.unicode());
    }
    const char* first = ascii;
    if (*first == '+' && n > 1 && ascii[1] != '-')
        ++first;
    int value = 0;
    const auto r = std::from_chars(first, ascii + n, value);
    if (r.ec != std::errc() || r.ptr != ascii + n)
        return std::nullopt;
    return value;
}

int readInteger(const IniFile& ini, QStringView section, QStringView key, int defaultValue) {
    const QString text = ini.value(section, key);
    return parseInteger(text).value_or(defaultValue);
}

// The key for the current screen size when present, the plain key otherwise.
QString positionValue(const IniFile& ini, QStringView section, QStringView key,
                      const QString& suffix) {
    const QString suffixed = ini.value(section, key.toString() + suffix);
    return suffixed.isEmpty() ? ini.value(section, key) : suffixed;
}

// QT_LOGGING_RULES="ravenquay.placement.debug=true" traces the correction of
// a restored window's frame.
Q_LOGGING_CATEGORY(placement, "ravenquay.placement", QtWarningMsg)

// How long the frame's correction goes on trying: until the window manager has
// framed the window, which on a busy machine can take many seconds after
// it was shown; the checks stop as soon as the frame stands at its place.
constexpr int kFrameCheckInterval = 50; // ms
constexpr int kFrameChecks = 600; // 30 s
constexpr int kFrameMoves = 3;

} // namespace

FormStorage::FormStorage(QWidget& form, QString section)
    : form_(&form), section_(std::move(section)) {
    form.installEventFilter(this);
    frameCheck_.setSingleShot(true);
    frameCheck_.setInterval(kFrameCheckInterval);
    connect(&frameCheck_, &QTimer::timeout, this, &FormStorage::placeFrame);
}

FormStorage::~FormStorage() {
    if (!form_)
        return;
    form_->removeEventFilter(this);
    if (unsaved_) {
        try {
            saveReporting(Visibility::Open);
        } catch (...) {
            // Nothing may leave a destructor; the placement is simply not kept.
        }
    }
}

QString FormStorage::settingsPath(const QString& programFolder) {
    return QDir(programFolder).filePath(kFileName.toString());
}

ScreenMetrics FormStorage::screenMetrics() const {
    return metrics_ ? *metrics_ : ScreenMetrics::primary();
}

QString FormStorage::screenSuffix(QSize screen) {
    return QStringLiteral("(%1x%2)").arg(screen.width()).arg(screen.height());
}

std::array<int, 4> FormStorage::parsePosition(QStringView value) {
    std::array<int, 4> out{};
    size_t index = 0;
    qsizetype i = 0;
    const qsizetype n = value.size();
    const auto isSeparator = [](QChar c) { return c == u',' || c == u' '; };
    while (index < out.size()) {
        while (i < n && isSeparator(value[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !isSeparator(value[i]))
            ++i;
        out[index++] = parseInteger(value.sliced(start, i - start)).value_or(0);
    }
    return out;
}

bool FormStorage::restore() {
    unsaved_ = true;
    if (!form_ || iniFileName_.isEmpty())
        return false;
    const IniFile ini = IniFile::load(iniFileName_);
    const ScreenMetrics screen = screenMetrics();
    const QString suffix = screenSuffix(screen.size);

    if (readInteger(ini, section_, kFormVersion, 0) < 0)
        return false;
    // Windows feeds the flags back into the window's placement; no other
    // platform has a use for them.
    (void)readInteger(ini, section_, kFlags, 0);
    const QString minMaxPos = positionValue(ini, section_, kMinMaxPos, suffix);
    const QString normPos = positionValue(ini, section_, kNormPos, suffix);
    const int dotsPerInch = readInteger(ini, section_, kPixelsPerInch, screen.dotsPerInch);
    if ((minMaxPos.isEmpty() && normPos.isEmpty()) || dotsPerInch != screen.dotsPerInch)
        return false;

    // Both windows have fixed sizes: only the place is taken over.
    const std::array<int, 4> rect = parsePosition(normPos);
    const QPoint frameTopLeft(rect[0], rect[1]);
    form_->move(frameTopLeft);
    // A window shown for the first time has its native window already, but no
    // frame yet, so QWidget::move() takes the point for the client area. Asking
    // the native window for its frame position lets the window manager put the
    // frame there when it maps the window.
    if (QWindow* window = form_->windowHandle(); window && !window->isVisible())
        window->setFramePosition(frameTopLeft);
    // Some windows get their native window before they are shown, and then the
    // point is taken for the client area after all; placeFrame() corrects that
    // once the frame is known (the window manager reports no move then).
    pendingFrame_ = frameTopLeft;
    frameChecksLeft_ = kFrameChecks;
    frameMovesLeft_ = kFrameMoves;
    frameCheck_.start();
    return true;
}

void FormStorage::placeFrame() {
    QWindow* window = form_ ? form_->windowHandle() : nullptr;
    if (!pendingFrame_ || !window)
        return;
    if (--frameChecksLeft_ < 0) {
        pendingFrame_.reset();
        return;
    }
    // The native window asks the window manager for the frame's extents; the
    // widget learns them only from a later move, which may never come.
    const QMargins margins = window->isVisible() ? window->frameMargins() : QMargins();
    const QPoint target = *pendingFrame_;
    qCDebug(placement) << section_ << "check" << frameChecksLeft_ << "visible"
                       << window->isVisible() << "margins" << margins << "frame"
                       << window->frameGeometry() << "target" << target;
    if (!margins.isNull() && window->frameGeometry().topLeft() == target) {
        pendingFrame_.reset();
        return;
    }
    // Placed by its client area, which does not depend on how the native
    // window meant its last position. A few tries at most: a window manager
    // that keeps the window elsewhere, or a user who moved it, wins.
    if (!margins.isNull()) {
        if (frameMovesLeft_-- <= 0) {
            pendingFrame_.reset();
            return;
        }
        window->setPosition(target + QPoint(margins.left(), margins.top()));
    }
    frameCheck_.start();
}

QRect FormStorage::currentFrame() const {
    // The widget learns its frame's size only from a later move or resize; the
    // native window asks again whenever the window manager changed the frame.
    // A window closed before it was ever moved once framed (which a busy
    // machine makes likely) is thus saved with its frame, not its client area.
    // Once hidden, the native window may have lost its frame: the frame seen
    // last while shown stands for it.
    if (const QWindow* window = form_->windowHandle(); window && window->isVisible())
        return window->frameGeometry();
    if (shownFrame_)
        return *shownFrame_;
    return form_->frameGeometry();
}

QRect FormStorage::normalFrame() const {
    const QRect frame = currentFrame();
    if (!(form_->windowState() &
          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return frame;
    const QRect client = form_->geometry();
    const QRect normal = form_->normalGeometry();
    if (!normal.isValid())
        return frame;
    return normal.marginsAdded(QMargins(client.left() - frame.left(), client.top() - frame.top(),
                                        frame.right() - client.right(),
                                        frame.bottom() - client.bottom()));
}

void FormStorage::save(Visibility visibility) {
    if (!form_ || iniFileName_.isEmpty())
        return;
    unsaved_ = false;
    IniFile ini = IniFile::load(iniFileName_);
    const ScreenMetrics screen = screenMetrics();
    const QString suffix = screenSuffix(screen.size);

    const Qt::WindowStates state = form_->windowState();
    const int showCmd = (state & Qt::WindowMinimized)   ? kShowMinimized
                        : (state & Qt::WindowMaximized) ? kShowMaximized
                                                        : kShowNormal;
    const QRect frame = normalFrame();
    // Windows rectangles end one past the last pixel.
    const QString normPos = QStringLiteral("%1,%2,%3,%4")
                                .arg(frame.left())
                                .arg(frame.top())
                                .arg(frame.left() + frame.width())
                                .arg(frame.top() + frame.height());

    ini.setValue(section_, kFormVersion, u"0");
    ini.setValue(section_, kFlags, u"0");
    ini.setValue(section_, kShowCmd, QString::number(showCmd));
    ini.setValue(section_, kPixelsPerInch, QString::number(screen.dotsPerInch));
    ini.setValue(section_, kMinMaxPos.toString() + suffix, kNoMinMaxPos);
    ini.setValue(section_, kMinMaxPos, kNoMinMaxPos);
    ini.setValue(section_, kNormPos.toString() + suffix, normPos);
    ini.setValue(section_, kNormPos, normPos);
    ini.setValue(section_, kVisible, visibility == Visibility::Open ? u"1" : u"0");

    const bool folderReady =
        folder_ == Folder::MustExist || QDir().mkpath(QFileInfo(iniFileName_).absolutePath());
    if (!folderReady || !ini.save(iniFileName_))
        throw Failure(QStringLiteral("Unable to write to ") +
                      QDir::toNativeSeparators(iniFileName_));
}

void FormStorage::saveReporting(Visibility visibility) {
    try {
        save(visibility);
    } catch (const Failure& failure) {
        if (failureHandler_)
            failureHandler_(failure);
        else
            qWarning().noquote() << failure.message();
    }
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() != QEvent::Hide) {
        if (const QWindow* window = form_->windowHandle(); window && window->isVisible())
            shownFrame_ = window->frameGeometry();
    }
    // Spontaneous show and hide events come from minimising and restoring,
    // which neither open nor close the window.
    if (watched == form_ && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            shownFrame_.reset();
            restore();
        } else if (event->type() == QEvent::Hide) {
            pendingFrame_.reset();
            frameCheck_.stop();
            if (unsaved_)
                saveReporting(Visibility::Closed);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravenquay
