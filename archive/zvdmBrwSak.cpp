#include "zvdmBrwSak.h"

#include "zvdmBrwArkiv.h"
#include "zvdmEdtSak.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

TdmBrwSak::TdmBrwSak(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwSak"));
    tNMksak = AddTable(QStringLiteral("tNMksak"), QStringLiteral("NMKSAK.DBF"), QStringLiteral("NMKSAK"));
    tNMksak->setOemTranslate(true);
    const struct {
        const char* name;
        const char* label;
        int width;
        bool shown;
    } fields[] = {{"SAKAAR", "År", 0, true},     {"SAKNR", "Saksnr", 0, true},   {"REGDATO", "Reg.dato", 0, true},
                  {"SAKSBEH", "Saksbeh", 0, true}, {"TITTEL", "Tittel", 50, true}, {"STATUSDATO", "Avsluttet", 0, true},
                  {"VIRID", "", 0, false},       {"ARKANG", "", 0, false},       {"KFELLES", "", 0, false},
                  {"KFAG", "", 0, false},        {"KTILLEGG", "", 0, false}};
    for (const auto& f : fields) {
        zv::db::Field& field = tNMksak->addField(QString::fromLatin1(f.name), FieldType::String);
        if (*f.label)
            field.setDisplayLabel(QString::fromUtf8(f.label));
        if (f.width > 0)
            field.setDisplayWidth(f.width);
        field.setVisible(f.shown);
    }
    zv::db::Field& firm = tNMksak->addCalculatedField(QStringLiteral("VIRKSOMHET"), FieldType::String, 50);
    firm.setDisplayWidth(50);
    firm.setDisplayLabel(QStringLiteral("Virksomhet"));
    tNMksak->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& sak) {
        if (ahead_.Collecting())
            return;
        QString name;
        const QString virid = sak.field(QStringLiteral("VIRID")).asString().trimmed();
        if (dmLookup && !virid.isEmpty())
            AdrName(virid, true, name);
        sak.field(QStringLiteral("VIRKSOMHET")).setValue(name);
    });
    // With the server, the names' seeks above are answered from one round trip.
    ahead_.Install(*tNMksak, [](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
        if (dmLookup)
            keys.emplace_back(&dmLookup->AdrTable(true), RightPos(row.field(QStringLiteral("VIRID")).asString(), 7));
    });
}

QStringList TdmBrwSak::Columns()
{
    return {QStringLiteral("SAKAAR"), QStringLiteral("SAKNR"),  QStringLiteral("REGDATO"),   QStringLiteral("SAKSBEH"),
            QStringLiteral("TITTEL"), QStringLiteral("VIRKSOMHET"), QStringLiteral("STATUSDATO")};
}

void TdmBrwSak::DataModuleCreate()
{
    // The list stands on its newest case: the one the open lands on first
    // is passed, its company not sought.
    ahead_.Passing([this] { TdmStandard::DataModuleCreate(); });
    WidenNarrowColumns(*tNMksak);
    Relations << TdmEdtSak::CardsOfCase();
    tNMksak->last();
}
