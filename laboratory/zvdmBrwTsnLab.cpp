/*
 * Sample list module. The constructor puts tNmk24 in index NMK243 with its rows listed on open,
 * declares the grid columns and installs a calc handler that fills each row's kind text, addressee
 * name, journal number, material text and EU code. The addressees and materials for the rows about
 * to be drawn are gathered by ahead_ in one batch, so the per-row look-ups find them already read.
 * The batch actions each pass a field-setting lambda to ChangeSamples. Listing builds the printed
 * listing from tUpdate and the analyses in tNMk241.
 */
#include "zvdmBrwTsnLab.h"

#include "LabListFields.h"
#include "SampleKind.h"
#include "zvTsnLabConst.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "sys/Clock.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

constexpr FieldType kDate = FieldType::Date;
constexpr FieldType kStr = FieldType::String;

// The list's columns in grid order.
constexpr TLabListField kColumns[] = {
    {"STATUS", "Låst"},
    {"Opprdagsgiver", "Oppdragsgiver", kStr, 12},
    {"Adressat", "Adressat", kStr, 35},
    {"STED", "Sted"},
    {"Prøvemateriale", "Prøvemateriale", kStr, 30},
    {"EUKode", "EUKode", kStr, 5, 4},
    {"V1", "V1"},
    {"V2", "V2"},
    {"V3", "V3"},
    {"V4", "V4"},
    {"V5", "V5"},
    {"GJELDER", ""},
    {"LABID", "LabId"},
    {"Journalnummer", "Journalnummer", kStr, 11},
    {"VEDTAK", ""},
    {"PRVID", ""},
    {"VIRID", ""},
    {"MATERIALE", ""},
    {"AAR", ""},
    {"JRNLNR", ""},
    {"PRONR", ""},
    {"TATTUT", "Tatt ut", kDate},
    {"PDATO", "Mottatt", kDate},
    {"BESVART", "Besvart", kDate},
    {"PROSJEKT", ""},
    {"MERKET", "Merket"},
    {"REFERANSE", "Referanse"},
    {"VURDAV", ""},
    {"MERKNAD", "", FieldType::Memo},
    {"LEST", "Lest", kDate},
    {"LINKID", ""},
    {"SAKSBEH", ""},
    {"TYPE", ""},
    {"KUNDEID", ""},
    {"ORG_VIRID", ""},
    {"ORG_MATID", ""},
    {"BRANKODE", ""},
    {"AKTIVITET", ""},
};

} // namespace

TdmBrwTsnLab::TdmBrwTsnLab(QObject* owner) : TdmEdtTsnLab(owner)
{
    setObjectName(QStringLiteral("dmBrwTsnLab"));
    tNmk24->setTag(kListTableTag);
    tNmk24->setIndexName(QStringLiteral("NMK243"));
    // The list's rows come with the open.
    tNmk24->setListedOnOpen(true);
    // tNMk241 is the analyses table in index NMK2411. Listing scopes it to one sample's PRVID at a
    // time.
    tNMk241 = AddTable(QStringLiteral("tNMk241"), QStringLiteral("NMK241.DBF"), QStringLiteral("NMK2411"));
    DeclareFields();
}

void TdmBrwTsnLab::DeclareFields()
{
    DeclareLabListFields(*tNmk24, kColumns);
    // The list draws a lock for a locked sample; the column has no text.
    tNmk24->field(QStringLiteral("STATUS")).setOnGetText([](const zv::db::Field&) { return QString(); });
    tNmk24->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& sample) {
        // While ahead_ is still collecting keys for the rows to draw, no texts are computed. The
        // rows get their texts when they are read again after the batch seek.
        if (ahead_.Collecting()) return;
        // A row read apart from a screen's rows (the current one after a
        // move) seeks its look-ups together too.
        ahead_.SeekRow(sample);
        tNmk24CalcFields(sample);
    });
    // The keys must be the same ones AddresseeName and MaterialText pass to findKey: VIRID and
    // MATERIALE through RightPos(..., 7). Otherwise the batch would not save the per-row seeks.
    ahead_.Install(*tNmk24, [this](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
        // As AddresseeName() and MaterialText() seek them.
        if (dmLookup) keys.emplace_back(dmLookup->tNMKAdrVirid, RightPos(FieldText(row, "VIRID"), 7));
        keys.emplace_back(tMaterialer, RightPos(FieldText(row, "MATERIALE"), 7));
    });
}

void TdmBrwTsnLab::DataModuleCreate()
{
    TdmEdtTsnLab::DataModuleCreate();
    // At creation the list is not tied by VIRID, so the kind column is shown only for kinds below
    // skTilsyn.
    UpdateColumnVisibility(false);
}

void TdmBrwTsnLab::UpdateColumnVisibility(bool tiedByVirid)
{
    const int kind = Kind();
    // Only skTilsyn, skImport and skKjott show the assessment fields and EUKode. Every other kind
    // hides them.
    const bool assessed = kind == skTilsyn || kind == skImport || kind == skKjott;
    for (const TAssessmentField& v : kAssessmentFields)
        tNmk24->field(QString::fromLatin1(v.Field)).setVisible(assessed);
    tNmk24->field(QStringLiteral("EUKode")).setVisible(assessed);
    // For example, a kind of skTilsyn or above hides Opprdagsgiver, unless the list is a sub-list
    // tied by VIRID.
    tNmk24->field(QStringLiteral("Opprdagsgiver")).setVisible(kind < skTilsyn || tiedByVirid);
}

// ---------------------------------------------------------------- texts

void TdmBrwTsnLab::tNmk24CalcFields(DataSet& sample)
{
    const QString type = FieldText(sample, "TYPE");
    sample.field(QStringLiteral("Opprdagsgiver")).setValue(SampleKindText(type));
    sample.field(QStringLiteral("Adressat")).setValue(AddresseeName(FieldText(sample, "VIRID")));
    const QString jrnlnr = FieldText(sample, "JRNLNR");
    // A blank JRNLNR gives an empty Journalnummer. Otherwise JournalNumberText gets AAR, JRNLNR
    // padded to 4 and PRONR padded to 3.
    sample.field(QStringLiteral("Journalnummer"))
        .setValue(jrnlnr.trimmed().isEmpty()
                      ? QString()
                      : JournalNumberText(FieldText(sample, "AAR"), PadRight(jrnlnr, 4), PadRight(FieldText(sample, "PRONR"), 3)));
    const QString material = FieldText(sample, "MATERIALE");
    sample.field(QStringLiteral("Prøvemateriale")).setValue(MaterialText(material));
    sample.field(QStringLiteral("EUKode")).setValue(MaterialEuCode(material));
}

QString TdmBrwTsnLab::AddresseeName(const QString& virid)
{
    QString name;
    // The name stays empty for a blank VIRID, a missing dmLookup or an addressee table that is not
    // open. AdrName fills it otherwise.
    if (!virid.trimmed().isEmpty() && dmLookup && dmLookup->tNMKAdrVirid->active())
        AdrName(virid, true, name);
    return name.trimmed();
}

// The texts are computed for every row read, also while the module's tables
// are still being opened: a table not open yet gives no text.
QString TdmBrwTsnLab::MaterialText(const QString& materialTabId)
{
    if (materialTabId.trimmed().isEmpty() || !tMaterialer->active())
        return {};
    // A blank id or a closed table gives an empty text. An id not found in tMaterialer gives "Ikke
    // tilordnet?", so an unknown material can be told from no material.
    return tMaterialer->findKey(RightPos(materialTabId, 7), true) ? FieldText(*tMaterialer, "TEKST").trimmed()
                                                                   : QStringLiteral("Ikke tilordnet?");
}

QString TdmBrwTsnLab::MaterialEuCode(const QString& materialTabId)
{
    if (materialTabId.trimmed().isEmpty() || !tMaterialer->active())
        return {};
    // Same look-up as MaterialText. A material that is not found shows "INGEN" as its EU code.
    return tMaterialer->findKey(RightPos(materialTabId, 7), true)
               ? TMaterialCode(FieldText(*tMaterialer, "PLSU")).EuCodeShown()
               : QStringLiteral("INGEN");
}

// ---------------------------------------------------------------- several samples

TSampleChange TdmBrwTsnLab::MarkRead(const QList<uint32_t>& recnos)
{
    // The user code and today's date are read once, before any sample is changed. Every sample of
    // the batch gets the same LEST and VURDAV.
    QString user;
    CurrentUserCode(user);
    const QDate today = zv::sys::Clock::current().today();
    return ChangeSamples(recnos, [&](DataSet& sample) {
        sample.field(QStringLiteral("LEST")).setValue(today);
        sample.field(QStringLiteral("STATUS")).setValue(QStringLiteral("3"));
        sample.field(QStringLiteral("VURDAV")).setValue(user);
    });
}

TSampleChange TdmBrwTsnLab::DefineKind(const QList<uint32_t>& recnos, int kind)
{
    // The customer of the kind is looked up once for the whole batch. TYPE stores the kind as its
    // decimal text, for example 4 as "4".
    QString customer;
    CustomerOfKind(kind, customer);
    return ChangeSamples(recnos, [&](DataSet& sample) {
        sample.field(QStringLiteral("TYPE")).setValue(QString::number(kind));
        sample.field(QStringLiteral("STATUS")).setValue(QStringLiteral("3"));
        sample.field(QStringLiteral("KUNDEID")).setValue(customer);
    });
}

TSampleChange TdmBrwTsnLab::UnlockForImport(const QList<uint32_t>& recnos)
{
    // Besides the STATUS value, the read date is cleared to null and the reader to an empty text,
    // undoing what MarkRead sets.
    return ChangeSamples(recnos, [](DataSet& sample) {
        sample.field(QStringLiteral("STATUS")).setValue(QStringLiteral("1"));
        sample.field(QStringLiteral("LEST")).setValue(QVariant());
        sample.field(QStringLiteral("VURDAV")).setValue(QString());
    });
}

TSampleChange TdmBrwTsnLab::CopyAssessment(const QList<uint32_t>& recnos, const TSampleAssessment& a)
{
    // One date serves all samples, as in MarkRead.
    const QDate today = zv::sys::Clock::current().today();
    return ChangeSamples(recnos, [&](DataSet& sample) { a.ApplyTo(sample, today, true); });
}

// ---------------------------------------------------------------- listing

QList<TSampleListing> TdmBrwTsnLab::Listing(const QList<uint32_t>& recnos)
{
    QList<TSampleListing> out;
    // Both tables are refreshed once before the loop, so every sample is read from the same state.
    tUpdate->refresh();
    tNMk241->refresh();
    for (const uint32_t recno : recnos) {
        tUpdate->gotoRecNo(recno);
        const DataSet& s = *tUpdate;
        TSampleListing sample;
        sample.Addressee = AddresseeName(FieldText(s, "VIRID"));
        // The journal number is built as in tNmk24CalcFields, but without the blank-JRNLNR check.
        sample.Lines << qMakePair(QString(), QStringLiteral("Jrnlnr: ")
                                                 + JournalNumberText(FieldText(s, "AAR"), PadRight(FieldText(s, "JRNLNR"), 4),
                                                                     PadRight(FieldText(s, "PRONR"), 3)));
        const QDate taken = s.field(QStringLiteral("TATTUT")).asDate();
        sample.Lines << qMakePair(QString(), QStringLiteral("Tatt ut: ")
                                                 + (taken.isValid() ? taken.toString(QStringLiteral("dd.MM.yyyy")) : QString()));
        const QString reference = FieldText(s, "REFERANSE").trimmed();
        // The reference follows the material in parentheses. An empty reference gives a single
        // blank instead.
        sample.Lines << qMakePair(QString(), MaterialText(FieldText(s, "MATERIALE")) + QLatin1Char(' ')
                                                 + (reference.isEmpty() ? QStringLiteral(" ")
                                                                        : QLatin1Char('(') + reference + QLatin1Char(')')));
        const QString prvid = RightPos(FieldText(s, "PRVID"), 7);
        // Scoping tNMk241 from prvid to prvid limits the loop to this sample's analyses.
        tNMk241->setScope(prvid, prvid);
        for (tNMk241->first(); !tNMk241->eof(); tNMk241->next()) {
            const QString analyse = FieldText(*tNMk241, "ANALYSE");
            // An analysis code not found in tAnalyser is shown as the code itself, trimmed.
            const QString name = tAnalyser->findKey(RightPos(analyse, 7), true) ? FieldText(*tAnalyser, "TEKST").trimmed()
                                                                                 : analyse.trimmed();
            sample.Lines << qMakePair(name, FieldText(*tNMk241, "RESULTAT").trimmed() + QLatin1Char(' ')
                                                + FieldText(*tNMk241, "BENEVN").trimmed());
        }
        // The scope is cleared after each sample, so the next sample sets its own.
        tNMk241->clearScope();
        out << sample;
    }
    return out;
}
