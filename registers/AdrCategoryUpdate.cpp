/*
 * After the user confirms, rewrites KATEGORIER on each row of a table from its INSPSTED and shows
 * progress. UpdateAddresseeCategories walks a bookmark snapshot, asks CategoriesForInspSted for
 * the wanted flags and calls WriteCategories only where they differ. WriteCategories locks, edits
 * and posts one record. The loop ends on the first failed write or when the user cancels at a
 * lock.
 */
#include "AdrCategoryUpdate.h"

#include "CodeTableRules.h"

#include "framework/uGauge.h"

#include "core/FieldText.h"
#include "core/uTraceList.h"

#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QLabel>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

// Written and Skipped let the loop go on; Stopped ends it silently, and Failed ends it with an
// error message.
enum class TWrite { Written, Skipped, Stopped, Failed };

// Writes `categories` into the current record under its lock, asking while
// another user holds the record.
TWrite WriteCategories(TableDataSet& t, zv::db::Bookmark b, const QString& categories, QString& failure)
{
    // No skips this record, Yes retries the lock, and any other answer stops the whole run. The
    // wait cursor is lifted only while the question is shown.
    while (!t.lockRecord(b)) {
        QApplication::restoreOverrideCursor();
        const DialogButton answer = Dialogs::current().yesNoCancel(
            QStringLiteral("Posten er låst av en annen bruker.\rVil du prøve på nytt?"), QStringLiteral("Låst post..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (answer == DialogButton::No) return TWrite::Skipped;
        if (answer != DialogButton::Yes) return TWrite::Stopped;
    }
    TWrite result = TWrite::Written;
    try {
        t.edit();
        t.field(QStringLiteral("KATEGORIER")).setValue(categories);
        t.post();
    } catch (const std::exception& e) {
        if (t.editing()) t.cancel();
        TraceFailure(QStringLiteral("KATEGORIER på ") + ShownText(t, "REKV"), e);
        failure = QStringLiteral("Kunne ikke oppdatere ") + ShownText(t, "REKV").trimmed() + QLatin1Char(' ') +
                  ShownText(t, "NAVN").trimmed() + QStringLiteral(":\r") + QString::fromUtf8(e.what());
        result = TWrite::Failed;
    }
    // The lock is released on every path that got it, whether the write succeeded or failed.
    t.unlockRecord(b);
    return result;
}

} // namespace

void UpdateAddresseeCategories(QWidget* owner, TableDataSet& t)
{
    if (Dialogs::current().yesNoCancel(
            QStringLiteral("Denne funksjonen oppdaterer Type Virksomhet og Kategorier.\rEvt. endringer i feltet "
                           "Kategorier blir overskrevet.\rVil du fortsette ?"),
            QStringLiteral("Oppdater Type Virksomhet og Kategorier ?")) != DialogButton::Yes)
        return;
    if (!t.active()) return;
    if (t.editing()) {
        Dialogs::current().warning(QStringLiteral("Kan ikke oppdatere, tabellen er i rediger-modus.\rDu må først "
                                                  "lagre eller angre endringene og prøve på nytt !"),
                                   QStringLiteral("Rediger modus..."));
        return;
    }
    const uint32_t position = t.recNo();
    // The bookmarks are taken before any write, so posting a record cannot change which rows the
    // loop visits; rows that vanished meanwhile are skipped.
    const std::vector<zv::db::Bookmark> rows = t.bookmarks();
    TfrmGauge gauge(owner);
    gauge.setWindowTitle(QStringLiteral("Oppdaterer..."));
    gauge.Label1->hide();
    gauge.Label2->hide();
    gauge.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    t.disableControls();
    QString failure;
    bool stopped = false;
    for (size_t i = 0; i < rows.size() && failure.isEmpty() && !stopped; ++i) {
        const zv::db::Bookmark b = rows[i];
        if (!t.bookmarkValid(b)) continue;
        t.gotoBookmark(b);
        // An INSPSTED with no known categories gives nothing, and the row is left as it is.
        const std::optional<QString> categories = CategoriesForInspSted(ShownText(t, "INSPSTED"));
        if (categories && ShownText(t, "KATEGORIER") != *categories)
            stopped = WriteCategories(t, b, *categories, failure) == TWrite::Stopped;
        // Percent comes from rows seen: for example, index 49 of 200 rows gives 50 * 100 / 200 =
        // 25.
        gauge.SetPercent(int((i + 1) * 100 / rows.size()));
        // Events are processed on every fiftieth row (0, 50, 100, ...) so the gauge repaints
        // during the loop.
        if (i % 50 == 0) QApplication::processEvents();
    }
    if (position && t.bookmarkValid(position)) t.gotoBookmark(position);
    t.enableControls();
    QApplication::restoreOverrideCursor();
    gauge.hide();
    if (stopped) return;
    if (!failure.isEmpty()) {
        Dialogs::current().error(failure);
        return;
    }
    Dialogs::current().information(QStringLiteral("Oppdateringen er ferdig !"), QStringLiteral("Ferdig..."));
}
