#include "zvdmBrwPostListe.h"

#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

struct TCalcField {
    const char* name;
    int size;
    const char* label;
};

constexpr TCalcField kCalcFields[] = {
    {"KODER", 8, ""},      {"ADRESSAT", 60, ""}, {"StatusT", 15, ""}, {"Bransje", 10, ""},
    {"Kopie", 80, ""},     {"OFFENTLIG", 60, ""}, {"Rekv2", 6, ""},   {"FullSak", 12, "Sak"},
    {"FullJrnlnr", 12, ""},
    // What a card's panel shows of its title, company archive and first
    // copy recipient: nothing of an exempted card in a public list.
    {"Gjelder", 80, "OVERSKRIFT"}, {"BedrArkiv", 6, "ARKSTED"}, {"KopiTil", 6, "KOPIADR1"},
};

QString Text(const DataSet& card, const char* name)
{
    const zv::db::Field& f = card.field(QString::fromLatin1(name));
    if (f.type() == FieldType::Date) {
        const QDate d = f.asDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    return f.asString();
}

PostList::TCard ReadCard(const DataSet& card)
{
    PostList::TCard c;
    c.aar = Text(card, "AAR");
    c.jrnlnr = Text(card, "JRNLNR");
    c.innut = Text(card, "INNUT");
    c.rekv = Text(card, "REKV");
    c.regdato = Text(card, "REGDATO");
    c.overskrift = Text(card, "OVERSKRIFT");
    c.arksak = Text(card, "ARKSAK");
    c.arksted = Text(card, "ARKSTED");
    c.saksbeh = Text(card, "SAKSBEH");
    c.kfelles = Text(card, "KFELLES");
    c.kfag = Text(card, "KFAG");
    c.ktillegg = Text(card, "KTILLEGG");
    c.status = Text(card, "STATUS");
    c.frist = Text(card, "FRIST");
    c.kopiadr1 = Text(card, "KOPIADR1");
    c.kopiadr2 = Text(card, "KOPIADR2");
    c.unntatt = Text(card, "UNNTATT");
    c.unntref = Text(card, "UNNTREF");
    c.merknad = Text(card, "MERKNAD");
    c.sakaar = Text(card, "SAKAAR");
    c.saknr = Text(card, "SAKNR");
    c.dok = Text(card, "DOK");
    return c;
}

} // namespace

TdmBrwPostListe::TdmBrwPostListe(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwPostListe"));
    tNmk01 = AddTable(QStringLiteral("tNmk01"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    tNmk01->setOemTranslate(true);
    for (const TCalcField& f : kCalcFields) {
        zv::db::Field& field = tNmk01->addCalculatedField(QString::fromLatin1(f.name), FieldType::String, f.size);
        if (*f.label)
            field.setDisplayLabel(QString::fromLatin1(f.label));
    }
    tNmk01->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& card) { tNmk01CalcFields(card); });
}

PostList::TAddresseeTexts TdmBrwPostListe::Addressees()
{
    PostList::TAddresseeTexts t;
    t.name = [](const QString& rekv) {
        QString name;
        if (!rekv.trimmed().isEmpty())
            AdrName(rekv, false, name);
        return name;
    };
    t.labelName = [](const QString& rekv) {
        QString name;
        if (dmLookup && !rekv.trimmed().isEmpty())
            dmLookup->AdrLabelName(rekv, name);
        return name;
    };
    t.tradeAndMunicipality = [](const QString& rekv, QString& trade, QString& municipality) {
        if (!dmLookup || rekv.trimmed().isEmpty() || !dmLookup->FindAdr(rekv, false))
            return false;
        const zv::db::TableDataSet& adr = dmLookup->AdrTable(false);
        trade = adr.field(QStringLiteral("BRANSJE")).asString();
        municipality = adr.field(QStringLiteral("KOMMUNENR")).asString();
        return true;
    };
    return t;
}

void TdmBrwPostListe::tNmk01CalcFields(DataSet& card)
{
    PostList::TCard c = ReadCard(card);
    PostList::CardTexts(c, PublicList, Addressees());
    auto set = [&card](const char* name, const QString& value) {
        card.field(QString::fromLatin1(name)).setValue(value);
    };
    set("FullSak", c.fullSak);
    set("FullJrnlnr", c.fullJrnlnr);
    set("KODER", c.koder);
    set("ADRESSAT", c.adressat);
    set("StatusT", c.statusT);
    set("Bransje", c.bransje);
    set("Kopie", c.kopie);
    set("OFFENTLIG", c.offentlig);
    set("Rekv2", c.rekv2);
    set("Gjelder", c.overskrift);
    set("BedrArkiv", c.arksted);
    set("KopiTil", c.kopiadr1);
}

PostList::TCard TdmBrwPostListe::Card() const
{
    PostList::TCard c = ReadCard(*tNmk01);
    PostList::CardTexts(c, PublicList, Addressees());
    return c;
}
