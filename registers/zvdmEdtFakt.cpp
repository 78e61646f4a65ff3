#include "zvdmEdtFakt.h"

#include "InvoiceSettings.h"

#include "core/FieldText.h"
#include "core/NewRecordKey.h"
#include "core/TableRules.h"
#include "core/uTraceList.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QRegularExpression>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// A table of the module's folder read afresh, in the order of `tag`.
class FreshRead {
public:
    FreshRead(const TableDataSet& like, const QString& tag)
    {
        table_.setDatabaseName(like.databaseName());
        table_.setTableName(like.tableName());
        table_.setIndexName(tag);
        table_.setReadOnly(true);
        table_.open();
    }
    TableDataSet& operator*() { return table_; }
    TableDataSet* operator->() { return &table_; }

private:
    TableDataSet table_;
};

QString What(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace

void StoreAmount(zv::db::Field& field, const zv::Money& amount)
{
    const QString text = QString::fromStdString(amount.Text());
    if (field.size() > 0 && text.size() > field.size())
        throw zv::db::DataError(zv::db::DataError::Kind::Invalid,
                                QStringLiteral("Beløpet %1 får ikke plass i feltet %2 (%3 tegn).")
                                    .arg(text, field.name())
                                    .arg(field.size()));
    field.setValue(text);
}

TdmEdtFakt::TdmEdtFakt(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtFakt"));
    tNmkFakt = AddTable(QStringLiteral("tNmkFakt"), QStringLiteral("NMKFAKT.DBF"), QStringLiteral("FID"));
    tNmkVarer = AddTable(QStringLiteral("tNmkVarer"), QStringLiteral("NMKVARER.DBF"), QStringLiteral("VNR"));
    TKONOVER = AddTable(QStringLiteral("TKONOVER"), QStringLiteral("NMKKONOVER.DBF"), QStringLiteral("DATO"));
    ATCheck = AddTable(QStringLiteral("ATCheck"), QStringLiteral("NMKKONOVER.DBF"), QStringLiteral("KONR"));
    ATCheck->setReadOnly(true);

    tNmkFakt->setHandler(DataSetEvent::AfterInsert, [this](DataSet&) { FaktAfterInsert(); });
    tNmkFakt->setHandler(DataSetEvent::BeforePost, [this](DataSet&) { FaktBeforePost(); });
    tNmkFakt->setHandler(DataSetEvent::AfterPost, [this](DataSet&) { FaktAfterPost(); });
    tNmkFakt->setHandler(DataSetEvent::AfterCancel, [this](DataSet&) { FaktAfterCancel(); });
    TKONOVER->setHandler(DataSetEvent::BeforePost, [this](DataSet&) { KonoverBeforePost(); });
}

void TdmEdtFakt::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    // An invoice is not deleted while lines or account entries name it.
    Relations << ReferencesTo(QStringLiteral("NMKFAKT"));
}

// ---------------------------------------------------------------- new invoice

void TdmEdtFakt::FaktAfterInsert()
{
    const QDate today = Today();
    tNmkFakt->field(QStringLiteral("DATO")).setValue(today);
    tNmkFakt->field(QStringLiteral("FRIST")).setValue(today.addDays(TInvoiceSettings::DaysToPayment()));
    // Saved at once, so the invoice has its keys before its first line. A
    // refused semaphore leaves it for the user to save.
    try {
        tNmkFakt->post();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Ny faktura"), e);
    }
}

QStringList TdmEdtFakt::NumbersOfTheYear(const QString& year) const
{
    FreshRead invoices(*tNmkFakt, QStringLiteral("AAR"));
    invoices->setScope(year, year);
    QStringList numbers;
    for (invoices->first(); !invoices->eof(); invoices->next()) numbers << Text(*invoices, "FNR");
    return numbers;
}

void TdmEdtFakt::FaktBeforePost()
{
    if (tNmkFakt->state() != DataSetState::Insert) return;
    const TSemaphoreHold hold(*this);
    if (!hold.Taken()) throw zv::db::Abort();
    // The number counts on from the highest one of this year's invoices, as
    // they are on disk now that no other workstation can add one.
    const QString year = InvoiceYear(Today());
    const TInvoiceNumber number = NextInvoiceNumber(NumbersOfTheYear(year));
    QString fid;
    NextKey(*tNmkFakt, QStringLiteral("FID"), fid, true, QStringLiteral("FID"));
    tNmkFakt->field(QStringLiteral("FID")).setValue(fid);
    tNmkFakt->field(QStringLiteral("FNR")).setValue(number.Fnr);
    tNmkFakt->field(QStringLiteral("AAR")).setValue(year);
    greetNewYear_ = number.FirstOfTheYear;
}

void TdmEdtFakt::FaktAfterPost()
{
    recountAfterCancel_ = false;
    // Greeted once the invoice is written, not while others wait for the semaphore.
    if (!greetNewYear_) return;
    greetNewYear_ = false;
    Dialogs::current().information(QStringLiteral("Godt nytt år fra Vorlix!"));
}

void TdmEdtFakt::FaktAfterCancel()
{
    if (!recountAfterCancel_) return;
    recountAfterCancel_ = false;
    try {
        Recount();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Beregn faktura"), e);
    }
}

// ---------------------------------------------------------------- totals

namespace {

TInvoiceTotals TotalsOf(const TableDataSet& lineTable, const QString& fid)
{
    TInvoiceTotals totals;
    if (fid.trimmed().isEmpty()) return totals;
    FreshRead lines(lineTable, QStringLiteral("FID"));
    lines->setScope(fid, fid);
    for (lines->first(); !lines->eof(); lines->next())
        totals.Add(Text(*lines, "SUM"), Text(*lines, "MVA"), Text(*lines, "ENDSUM"));
    return totals;
}

void StoreTotals(TableDataSet& invoice, const TInvoiceTotals& totals)
{
    StoreAmount(invoice.field(QStringLiteral("SUM")), totals.Net);
    StoreAmount(invoice.field(QStringLiteral("MVA")), totals.Tax);
    StoreAmount(invoice.field(QStringLiteral("ENDSUM")), totals.Gross);
}

} // namespace

TInvoiceTotals TdmEdtFakt::LineTotals(const QString& fid) const { return TotalsOf(*tNmkVarer, fid); }

void RecountStoredInvoice(const QString& dataPath, const QString& fid)
{
    TableDataSet lines;
    lines.setDatabaseName(dataPath);
    lines.setTableName(QStringLiteral("NMKVARER.DBF"));
    TableDataSet invoice;
    invoice.setDatabaseName(dataPath);
    invoice.setTableName(QStringLiteral("NMKFAKT.DBF"));
    invoice.setIndexName(QStringLiteral("FID"));
    invoice.open();
    if (!invoice.findKey(fid, true)) return;
    const TInvoiceTotals totals = TotalsOf(lines, fid);
    invoice.edit();
    try {
        StoreTotals(invoice, totals);
        invoice.post();
    } catch (...) {
        invoice.cancel();
        throw;
    }
}

void TdmEdtFakt::Recount()
{
    if (!tNmkFakt->active() || (tNmkFakt->isEmpty() && !tNmkFakt->editing())) return;
    const TInvoiceTotals totals = LineTotals(tNmkFakt->field(QStringLiteral("FID")).asString());
    const bool userEdits = tNmkFakt->editing();
    if (!userEdits) tNmkFakt->edit();
    try {
        StoreTotals(*tNmkFakt, totals);
    } catch (...) {
        if (!userEdits) tNmkFakt->cancel();
        throw;
    }
    if (userEdits) {
        recountAfterCancel_ = true;
        return;
    }
    tNmkFakt->post();
}

// ---------------------------------------------------------------- transfer

std::vector<TdmEdtFakt::LineRow> TdmEdtFakt::LinesOf(const QString& fid) const
{
    std::vector<LineRow> rows;
    FreshRead lines(*tNmkVarer, QStringLiteral("FID"));
    lines->setScope(fid, fid);
    for (lines->first(); !lines->eof(); lines->next())
        rows.push_back({Text(*lines, "KONTO"), Text(*lines, "ANTALL"), Text(*lines, "BESKR"), Text(*lines, "ENDSUM")});
    return rows;
}

bool TdmEdtFakt::AlreadyTransferred(const QString& fid) const
{
    // No tag holds FID: the engine's filter reads the entries in one pass.
    // The key is digits and blanks only, quoted as a literal.
    static const QRegularExpression kKey(QStringLiteral("^[0-9 ]+$"));
    if (!kKey.match(fid).hasMatch()) return false;
    FreshRead entries(*TKONOVER, QString());
    entries->setFilterExpression(QStringLiteral("FID = \"%1\"").arg(fid));
    entries->first();
    return !entries->isEmpty();
}

void TdmEdtFakt::KonoverBeforePost()
{
    // Every entry takes its key under the semaphore, as the overview's own do.
    if (TKONOVER->field(QStringLiteral("KONR")).asString().trimmed().isEmpty())
        AssignNewKey(*this, *TKONOVER, QStringLiteral("KONR"), QStringLiteral("KONR"), TKeyRefusal::AskAgain);
    const QString konto = TKONOVER->field(QStringLiteral("KONTO")).asString().trimmed();
    if (konto.compare(kAllAccounts, Qt::CaseInsensitive) == 0)
        throw zv::db::DataError(zv::db::DataError::Kind::Invalid,
                                kAllAccounts + QStringLiteral(" er ikke en konto en post kan føres på."));
}

int TdmEdtFakt::TransferToAccounts(const QString& paidText, const QString& addressee)
{
    Dialogs& dialogs = Dialogs::current();
    const QString fid = tNmkFakt->field(QStringLiteral("FID")).asString();
    if (AlreadyTransferred(fid)) {
        dialogs.ask({QStringLiteral("Varelinjene til faktura er allerede tatt opp i kontoversikten."),
                     QStringLiteral("Kan ikke overføre..."), zv::sys::DialogIcon::Information});
        return 0;
    }
    const QString paid = paidText.trimmed();
    // An empty date edit shows its separators only.
    if (!paid.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        dialogs.ask({QStringLiteral("Faktura er ikke betalt..."), QStringLiteral("Kan ikke overføre."),
                     zv::sys::DialogIcon::Warning});
        return 0;
    }
    const std::optional<QString> year = PaymentYear(paid);
    if (!year) {
        dialogs.ask({QStringLiteral("Betalt-datoen \"%1\" er ikke en gyldig dato.").arg(paid),
                     QStringLiteral("Kan ikke overføre."), zv::sys::DialogIcon::Warning});
        return 0;
    }
    // Every line is checked before the first entry is written.
    const std::vector<LineRow> lines = LinesOf(fid);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString problem = TransferLineProblem(int(i) + 1, lines[i].Konto, lines[i].Endsum);
        if (problem.isEmpty()) continue;
        dialogs.ask({problem + QStringLiteral("\rIngen varelinjer ble overført."), QStringLiteral("Kan ikke overføre."),
                     zv::sys::DialogIcon::Warning});
        return 0;
    }
    const QDate day = QDate::fromString(paid, QStringLiteral("dd.MM.yyyy"));
    std::vector<zv::db::Bookmark> written;
    try {
        for (const LineRow& line : lines) {
            TKONOVER->append();
            TKONOVER->field(QStringLiteral("KONTO")).setValue(line.Konto);
            const auto gross = zv::Money::Parse(line.Endsum.toStdString());
            TKONOVER->field(QStringLiteral("INN")).setValue(gross ? QString::fromStdString(gross->Text()) : QString());
            TKONOVER->field(QStringLiteral("AAR")).setValue(*year);
            TKONOVER->field(QStringLiteral("DATO")).setValue(day);
            TKONOVER->field(QStringLiteral("ADRESSAT")).setValue(addressee);
            TKONOVER->field(QStringLiteral("FID")).setValue(fid);
            TKONOVER->field(QStringLiteral("BESKR")).setValue(line.Antall.trimmed() + QLatin1Char(' ') + line.Beskr.trimmed());
            TKONOVER->post();
            written.push_back(TKONOVER->bookmark());
        }
    } catch (const std::exception& e) {
        if (TKONOVER->editing()) TKONOVER->cancel();
        TraceFailure(QStringLiteral("Overføring til kontooversikt"), e);
        // What was written of this transfer is taken back: the invoice is
        // either wholly in the overview or not at all.
        int left = 0;
        TableDataSet undo;
        undo.setDatabaseName(TKONOVER->databaseName());
        undo.setTableName(TKONOVER->tableName());
        try {
            undo.open();
        } catch (const std::exception& failed) {
            TraceFailure(QStringLiteral("Tilbakeføring i kontooversikt"), failed);
        }
        for (zv::db::Bookmark b : written) {
            try {
                undo.gotoBookmark(b);
                undo.deleteRecord();
            } catch (const std::exception& failed) {
                TraceFailure(QStringLiteral("Tilbakeføring i kontooversikt"), failed);
                ++left;
            }
        }
        TKONOVER->refresh();
        const QString text = dynamic_cast<const zv::db::Abort*>(&e) ? QStringLiteral("Overføringen ble avbrutt.")
                                                                     : QStringLiteral("Overføringen mislyktes: ") + What(e);
        dialogs.ask({text + (left == 0 ? QStringLiteral("\rIngen varelinjer ble overført. Du kan prøve igjen.")
                                       : QStringLiteral("\r%1 poster med fakturaens FID %2 ble stående i kontooversikten "
                                                        "og må slettes der før du prøver igjen.")
                                             .arg(left)
                                             .arg(fid.trimmed())),
                     QStringLiteral("Kan ikke overføre."), zv::sys::DialogIcon::Error});
        return 0;
    }
    dialogs.ask({QString::number(written.size()) + QStringLiteral(" varer ble overført til konto-oversikt."),
                 QStringLiteral("Konto-oversikt"), zv::sys::DialogIcon::Information});
    return int(written.size());
}
