#include "zvdmBrwFrister.h"

#include "core/uGlobals.h"

#include "db/Field.h"
#include "db/SqlDataSet.h"

namespace {

// The provider reads an empty date as 30.12.1899.
constexpr const char* kOrders[] = {
    "select 'Tilsyn' as Type, a.tsndato as dato,a.saksbeh,c.Rekv, c.navn,left(b.gjelder,80) as gjelder,",
    "iif(empty(b.frist),iif(empty(b.fristfhv),ctod('30.12.1899'),b.fristfhv), b.frist) as frister,",
    "b.resdato,left(a.tsnid,9) as key",
    "from nmkmhp b",
    "left join nmkmht a on a.tsnid=b.tsnid",
    "left join nmkadr c on a.virid=c.virid",
    "where iif(empty(b.frist),iif(empty(b.fristfhv),ctod('30.12.1899'),b.fristfhv), b.frist) > ctod('30.12.1899')",
    "and b.resdato = ctod('30.12.1899')",
};
constexpr const char* kCards[] = {
    "select 'Arkiv ' as Type,a.regdato as dato, a.saksbeh,a.rekv, c.navn, left(a.overskrift,80) as gjelder,",
    "a.senest as frister, a.ferdig as resdato,left(iif(a.aar>'70','19'+a.aar,'20'+a.aar)+a.jrnlnr,9) as key",
    "from nmk01 a",
    "left join nmkadr c on a.rekv=c.rekv",
    "where a.senest > ctod('30.12.1899') and (a.ferdig = ctod('30.12.1899')) and a.status <> 'B'",
};

} // namespace

TSqlStatement DeadlinesStatement(bool orders, bool archive)
{
    TSqlStatement s;
    if (orders)
        for (const char* line : kOrders) s.Lines << QString::fromLatin1(line);
    if (orders && archive) s.Lines << QString() << QStringLiteral("union") << QString();
    if (archive)
        for (const char* line : kCards) s.Lines << QString::fromLatin1(line);
    if (!s.Lines.isEmpty()) s.Lines << QStringLiteral("order by 7 desc");
    return s;
}

TdmBrwFrister::TdmBrwFrister(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwFrister"));
    ClientDataSet1 = new zv::db::SqlDataSet(this);
    ClientDataSet1->setName(QStringLiteral("ClientDataSet1"));
}

TdmBrwFrister::~TdmBrwFrister() = default;

void TdmBrwFrister::Open(const TSecClass& user)
{
    QString connection;
    GetConnectionString(connection);
    ClientDataSet1->close();
    const TSqlStatement statement = DeadlinesStatement(user.Has(akMhv, rtRead), user.Has(akArkiv, rtRead));
    if (statement.IsEmpty()) return;
    try {
        ClientDataSet1->setConnection(zv::db::SqlDataSet::connect(connection));
        statement.ApplyTo(*ClientDataSet1);
        ClientDataSet1->open();
    } catch (const std::exception& e) {
        throw TZvError(QString::fromUtf8(e.what()) + QStringLiteral(" ConnStr: ") + connection);
    }
    const struct {
        const char* field;
        const char* label;
        int width;
        bool visible;
    } columns[] = {{"type", "Modul", 6, true},      {"dato", "Reg.dato", 12, true}, {"saksbeh", "Saksbeh", 7, true},
                   {"rekv", "Rekv", 8, true},       {"navn", "Navn", 30, true},     {"gjelder", "Overskrift/gjelder", 80, true},
                   {"frister", "Frist", 12, true},  {"resdato", "resdato", 10, false}, {"key", "key", 9, false}};
    for (const auto& c : columns) {
        zv::db::Field* f = ClientDataSet1->findField(QString::fromLatin1(c.field));
        if (!f) continue;
        f->setDisplayLabel(QString::fromUtf8(c.label));
        f->setDisplayWidth(c.width);
        f->setVisible(c.visible);
    }
}
