/*
 * Looks up an addressee in the Brønnøysund business register and copies chosen values into its
 * record. RunBusinessRegister picks a details or search URL and runs the dialog modally. The first
 * show queues Fetch, which downloads the page over HTTPS, reduces it to lines of text and keeps
 * them in pageText_. Choosing the second tab runs ReadPage, which parses those lines into ten
 * edits and a remarks box. The copy button then writes the ticked values into the addressee's
 * fields or its MERKNAD remark, leaving the record in edit mode unposted.
 */
#include "uBrsund.h"

#include "core/FieldText.h"

#include "db/TableDataSet.h"
#include "net/HttpsGet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// Function-local static shared by every dialog; it stays empty until SetCertificateFile is called
// and is read at each fetch.
QString& CertificateFile()
{
    static QString file;
    return file;
}

struct TValueRow {
    const char* name;
    const char* caption;
};

// The entries must stay in TValue order, because edits_ and ticks_ are indexed by the same
// position; the name part builds each widget's object name.
constexpr TValueRow kRows[] = {
    {"Orgnr", "Org.nummer"}, {"Navn", "Navn"},         {"Adresse", "Postadresse"}, {"Postnr", "Postnr"},
    {"Telefon", "Telefon"},  {"Mobil", "Mobil"},       {"Fax", "Fax"},             {"Epost", "E-post"},
    {"Internett", "Internett"}, {"Kontakt", "Kontaktperson"},
};

// Sets the wait cursor for its lifetime and restores it even when the fetch throws.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TfrmBrSund::SetCertificateFile(const QString& file)
{
    CertificateFile() = file;
}

TfrmBrSund::TfrmBrSund(const QString& url, TableDataSet& addressee, QWidget* parent)
    : QDialog(parent), url_(url), addressee_(addressee)
{
    setObjectName(QStringLiteral("frmBrSund"));
    setWindowTitle(QStringLiteral("Brønnøysund-registeret"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    WebBrowser1 = new QTextBrowser;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    PageControl1->addTab(WebBrowser1, QStringLiteral("Web"));

    auto* copy = new QWidget;
    copy->setObjectName(QStringLiteral("tsKopier"));
    auto* grid = new QGridLayout(copy);
    int row = 0;
    // One row per value: caption, edit and a tick box, checked by default so that every value is
    // copied unless the user clears it.
    for (int i = 0; i < kValueCount; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(kRows[i].caption)), row, 0);
        edits_[size_t(i)] = new QLineEdit;
        edits_[size_t(i)]->setObjectName(QStringLiteral("ed") + QLatin1String(kRows[i].name));
        grid->addWidget(edits_[size_t(i)], row, 1);
        ticks_[size_t(i)] = new QCheckBox;
        ticks_[size_t(i)]->setObjectName(QStringLiteral("cb") + QLatin1String(kRows[i].name));
        ticks_[size_t(i)]->setChecked(true);
        grid->addWidget(ticks_[size_t(i)], row, 2);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Merknader")), row, 0, Qt::AlignTop);
    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName(QStringLiteral("Memo2"));
    grid->addWidget(Memo2, row, 1);
    cbMerknader = new QCheckBox;
    cbMerknader->setObjectName(QStringLiteral("cbMerknader"));
    cbMerknader->setChecked(true);
    grid->addWidget(cbMerknader, row, 2, Qt::AlignTop);
    ++row;
    Button2 = new QPushButton(QStringLiteral("Kopier til Zorvo"));
    Button2->setObjectName(QStringLiteral("Button2"));
    grid->addWidget(Button2, row, 1, Qt::AlignLeft);
    PageControl1->addTab(copy, QStringLiteral("Kopier til eKOV"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bLukk = new QPushButton(QStringLiteral("&Lukk"));
    bLukk->setObjectName(QStringLiteral("bLukk"));
    buttons->addWidget(bLukk);
    layout->addLayout(buttons);

    connect(bLukk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { CopyToAddressee(); });
    // Each switch to the second tab parses the page again and overwrites the edits.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) ReadPage();
    });
    PageControl1->setCurrentIndex(0);
    resize(720, 560);
}

void TfrmBrSund::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // fetched_ keeps a re-shown dialog from fetching twice; the queued call lets the window appear
    // before the blocking download runs.
    if (!fetched_) {
        fetched_ = true;
        QMetaObject::invokeMethod(this, [this] { Fetch(); }, Qt::QueuedConnection);
    }
}

bool TfrmBrSund::Fetch()
{
    zv::net::HttpsResult r;
    {
        // The wait cursor ends with this block, before any warning is shown.
        TWaitCursor wait;
        zv::net::HttpsOptions options;
        options.caFile = CertificateFile();
        r = zv::net::httpsGet(url_, options);
    }
    if (!r.ok) {
        WebBrowser1->setPlainText(r.error);
        Dialogs::current().warning(QStringLiteral("Kunne ikke hente siden fra Brønnøysundregistrene.\r") + r.error,
                                   QStringLiteral("Hente data..."));
        return false;
    }
    // A missing content type is accepted; any type not starting with "text/", such as
    // "application/pdf", is refused.
    if (!r.contentType.isEmpty() && !r.contentType.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)) {
        WebBrowser1->clear();
        Dialogs::current().warning(QStringLiteral("Brønnøysundregistrene svarte med noe annet enn en nettside (") +
                                       r.contentType + QStringLiteral(")."),
                                   QStringLiteral("Hente data..."));
        return false;
    }
    // ReadPage checks the address reached after redirects, falling back to the requested one.
    pageUrl_ = r.effectiveUrl.isEmpty() ? url_ : r.effectiveUrl;
    // Only a body declared as ISO-8859-1 is read as Latin-1; any other charset, or none, is read
    // as UTF-8.
    const QString html = r.contentType.contains(QLatin1String("iso-8859-1"), Qt::CaseInsensitive)
                             ? QString::fromLatin1(r.body)
                             : QString::fromUtf8(r.body);
    pageText_ = BrregPageLines(html).join(QLatin1Char('\n'));
    // The page is shown as text: nothing of it runs here.
    WebBrowser1->setPlainText(pageText_);
    return true;
}

void TfrmBrSund::ReadPage()
{
    // Refuses a page that is not a details page, such as a search URL, and refuses when no text
    // was fetched.
    if (!IsBrregDetailsUrl(BrregAddress(), pageUrl_.isEmpty() ? url_ : pageUrl_) || pageText_.isEmpty()) {
        Dialogs::current().warning(QStringLiteral("kan ikke hente opplysninger.\rFeil side."), QStringLiteral("Hente data..."));
        return;
    }
    const TBrregValues v = ReadBrregValues(ReduceBrregLines(pageText_.split(QLatin1Char('\n'))));
    if (!v.Found()) {
        Dialogs::current().warning(QStringLiteral("Siden fra Brønnøysundregistrene har ikke den formen programmet "
                                                  "kjenner.\rIngen opplysninger er hentet."),
                                   QStringLiteral("Hente data..."));
        return;
    }
    // Same order as TValue; the register's fax fills the Fax row and the daily manager fills the
    // Kontakt row.
    const QString values[kValueCount] = {v.Orgnr,    v.Navn,  v.Adresse, v.Postnr,    v.Telefon,
                                         v.Mobil,    v.Telefaks, v.Epost, v.Internett, v.DagligLeder};
    for (int i = 0; i < kValueCount; ++i) edits_[size_t(i)]->setText(values[i]);
    Memo2->setPlainText(v.Merknader.join(QLatin1Char('\n')));
}

void TfrmBrSund::CopyToAddressee()
{
    TableDataSet& t = addressee_;
    // An inactive dataset is left alone without a message.
    if (!t.active()) return;
    bool anything = false;
    // Copying needs text in some edit or in the remarks, so an unread page never blanks the
    // record.
    for (int i = 0; i < kValueCount; ++i) anything = anything || !edits_[size_t(i)]->text().trimmed().isEmpty();
    if (!anything && Memo2->toPlainText().trimmed().isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Ingen opplysninger er hentet; ingenting er kopiert."),
                                   QStringLiteral("Kopiere..."));
        return;
    }
    // Edit mode is entered if needed; the record is not posted here.
    if (!t.editing()) t.edit();
    const auto text = [this](TValue v) { return edits_[size_t(v)]->text().trimmed(); };
    const auto ticked = [this](TValue v) { return ticks_[size_t(v)]->isChecked(); };
    // Each value is cut to its field's size, and a ticked but empty value clears the field.
    const auto set = [&t](const char* field, const QString& value) {
        zv::db::Field& f = t.field(QString::fromLatin1(field));
        f.setValue(value.left(f.size()));
    };
    // Mobile, internet, contact and the remarks have no fields of their own; AppendRemark adds
    // each to MERKNAD under a label.
    const auto remark = [&t](const QString& label, const QString& value) {
        t.field(QStringLiteral("MERKNAD")).setValue(AppendRemark(Text(t, "MERKNAD"), label, value));
    };
    // Spaces are removed from the number, e.g. "123 456 789" becomes "123456789", and the postcode
    // below is cut to four characters.
    if (ticked(vOrgnr)) set("NUMMER", text(vOrgnr).remove(QLatin1Char(' ')));
    if (ticked(vNavn)) set("NAVN", text(vNavn));
    if (ticked(vAdresse)) set("ADRESSE", text(vAdresse));
    if (ticked(vPostnr)) set("POSTNR", text(vPostnr).left(4));
    if (ticked(vTelefon)) set("TELEFON", text(vTelefon));
    if (ticked(vMobil)) remark(QStringLiteral("Mobil"), text(vMobil));
    if (ticked(vFax)) set("TELEFAX", text(vFax));
    if (ticked(vEpost)) set("EPOST", text(vEpost));
    if (ticked(vInternett)) remark(QStringLiteral("Internet"), text(vInternett));
    if (ticked(vKontakt)) remark(QStringLiteral("Kontaktperson"), text(vKontakt));
    if (cbMerknader->isChecked() && !Memo2->toPlainText().trimmed().isEmpty())
        remark(QStringLiteral("INFO"), Memo2->toPlainText().trimmed());
}

void RunBusinessRegister(QWidget* owner, TableDataSet& addressee)
{
    // A trimmed number of exactly nine characters opens the details page directly. Anything else
    // first asks whether to open the search by name and municipality; answering No opens nothing.
    const QString orgnr = ShownText(addressee, "NUMMER").trimmed();
    QString url;
    if (orgnr.size() == 9) {
        url = BrregDetailsUrl(BrregAddress(), orgnr);
    } else if (Dialogs::current().yesNo(QStringLiteral("Org.Nr. mangler (eller har ikke 9 siffer),\rvil du likevel "
                                                       "åpne Brønnøysund-siden for å søke?"),
                                        QStringLiteral("Brønnøysund"))) {
        url = BrregSearchUrl(BrregAddress(), ShownText(addressee, "NAVN"), ShownText(addressee, "KOMMUNENR"));
    } else {
        return;
    }
    // Runs modally; copied values stay in the addressee's edit buffer for the caller to save.
    TfrmBrSund window(url, addressee, owner);
    window.exec();
}
