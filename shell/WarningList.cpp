// WarningList: the rows' text for warnings, problems and findings, and the list filled.
#include "WarningList.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ravenquay {

namespace {

constexpr int kLineRole = Qt::UserRole;
// Set on a row about a line of the log converted, not of the log checked.
constexpr int kSourceRole = Qt::UserRole + 1;

} // namespace

WarningList::WarningList(QWidget* parent)
    : QDialog(parent), FormStorage1(*this, QStringLiteral("TfrmWarnings")),
      list_(new QListWidget(this)), copyAction_(new QAction(QStringLiteral("Copy"), this)) {
    setObjectName(QStringLiteral("frmWarnings"));
    setWindowTitle(QStringLiteral("Warnings"));
    // The main window's font, as its own controls have it.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);

    list_->setObjectName(QStringLiteral("ListWarnings"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QVariant line = item ? item->data(kLineRole) : QVariant();
        if (!line.isValid())
            return;
        if (item->data(kSourceRole).toBool())
            Q_EMIT sourceLineChosen(line.toLongLong());
        else
            Q_EMIT lineChosen(line.toLongLong());
    });

    copyAction_->setObjectName(QStringLiteral("copyAction"));
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction_, &QAction::triggered, this, &WarningList::copy);
    list_->addAction(copyAction_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_);
    resize(640, 180);
}

QString WarningList::rowText(const ConversionWarning& warning) {
    return QStringLiteral("line %1: %2").arg(warning.line).arg(warning.text);
}

QString WarningList::rowText(const CabrilloExport::Problem& problem) {
    if (problem.line <= 0)
        return problem.message;
    return QStringLiteral("line %1: %2").arg(problem.line).arg(problem.message);
}

void WarningList::setReport(const ConversionReport& report) {
    setWindowTitle(QStringLiteral("Warnings"));
    list_->clear();
    for (const ConversionWarning& w : report.warnings()) {
        auto* item = new QListWidgetItem(rowText(w), list_);
        item->setData(kLineRole, w.line);
        // A long warning in full, where the window cuts it.
        item->setToolTip(item->text());
    }
    if (report.dropped() > 0) {
        // Not about one line: shown, never chosen.
        auto* item =
            new QListWidgetItem(QStringLiteral("%1 more warning%2 not listed")
                                    .arg(report.dropped())
                                    .arg(report.dropped() == 1 ? QString() : QStringLiteral("s")),
                                list_);
        item->setFlags(Qt::ItemIsEnabled);
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void WarningList::addProblems(const std::vector<CabrilloExport::Problem>& problems, bool ofSource) {
    for (const CabrilloExport::Problem& p : problems) {
        auto* item = new QListWidgetItem(rowText(p), list_);
        item->setToolTip(item->text());
        if (p.line > 0) {
            item->setData(kLineRole, p.line);
            if (ofSource)
                item->setData(kSourceRole, true);
        } else {
            item->setFlags(Qt::ItemIsEnabled);
        }
    }
}

void WarningList::setProblems(const std::vector<CabrilloExport::Problem>& problems,
                              const QString& title) {
    setWindowTitle(title);
    list_->clear();
    addProblems(problems, false);
    if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

QString WarningList::rowText(const CheckFinding& finding) {
    return QStringLiteral("line %1: %2: %3")
        .arg(finding.line)
        .arg(finding.error ? QStringLiteral("error") : QStringLiteral("warning"), finding.text);
}

void WarningList::setFindings(const CheckReport& report, const QString& log, const LogScore& score,
                              const std::vector<CabrilloExport::Problem>& made) {
    setWindowTitle(report.summaryLine(log));
    list_->clear();
    addProblems(made, true);
    if (score.scored()) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const QString& row : score.text(log).split(u'\n', Qt::SkipEmptyParts)) {
            auto* item = new QListWidgetItem(row, list_);
            item->setFlags(Qt::ItemIsEnabled);
            item->setFont(fixed);
        }
    }
    if (report.passed())
        (new QListWidgetItem(report.verdict(), list_))->setFlags(Qt::ItemIsEnabled);
    for (const CheckFinding& f : report.findings()) {
        auto* item = new QListWidgetItem(rowText(f), list_);
        item->setData(kLineRole, f.line);
        item->setToolTip(item->text());
    }
    // The first row that leads to a line is the one chosen: a finding, below
    // the score, unless a warning of the conversion stands above.
    int first = 0;
    while (first < list_->count() && !list_->item(first)->data(kLineRole).isValid())
        ++first;
    if (first < list_->count())
        list_->setCurrentRow(first, QItemSelectionModel::ClearAndSelect);
    else if (list_->count() > 0)
        list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void WarningList::clear() {
    list_->clear();
    hide();
}

void WarningList::copy() {
    QList<QListWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty())
        return;
    std::sort(items.begin(), items.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
        return list_->row(a) < list_->row(b);
    });
    QStringList rows;
    for (const QListWidgetItem* item : items)
        rows.append(item->text());
    QGuiApplication::clipboard()->setText(rows.join(u'\n'));
}

} // namespace ravenquay
