#include "zvdmWizRekv.h"

#include "core/FieldText.h"

#include "db/TableDataSet.h"

TdmWizRekv::TdmWizRekv(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmWizRekv"));
    tAdr_ = AddTable(QStringLiteral("tAdrRekv"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tKoder_ = AddTable(QStringLiteral("tKoderGeo"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
}

bool TdmWizRekv::CodeExists(const QString& code)
{
    tAdr_->refresh();
    if (tAdr_->hasScope()) tAdr_->clearScope();
    return tAdr_->findKey(code.leftJustified(6, QLatin1Char(' ')), true);
}

std::optional<QString> TdmWizRekv::LastCode(const QString& prefix)
{
    tAdr_->refresh();
    if (prefix.isEmpty()) {
        if (tAdr_->hasScope()) tAdr_->clearScope();
    } else {
        tAdr_->setScope(prefix, prefix);
    }
    tAdr_->last();
    std::optional<QString> last;
    if (!tAdr_->isEmpty()) last = Text(*tAdr_, "REKV").trimmed();
    if (tAdr_->hasScope()) tAdr_->clearScope();
    return last;
}

QList<std::pair<QString, QString>> TdmWizRekv::Places(const QString& county)
{
    QList<std::pair<QString, QString>> places;
    const QString key = QStringLiteral("F") + county.trimmed();
    tKoder_->refresh();
    tKoder_->setScope(key, key);
    for (tKoder_->first(); !tKoder_->eof(); tKoder_->next()) {
        const QString kode = Text(*tKoder_, "KODE").trimmed();
        if (kode.size() == 4) places.append({kode.mid(2, 2), kode.mid(2, 2) + QStringLiteral(" - ") + Text(*tKoder_, "TEKST").trimmed()});
    }
    tKoder_->clearScope();
    return places;
}
