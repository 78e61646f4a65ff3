#include "zvdmTsnLabEUKODE.h"

#include "LabListFields.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "sys/Dialogs.h"

namespace {

const QString kMaterial = QStringLiteral("D");

} // namespace

TdmTsnLabEUKODE::TdmTsnLabEUKODE(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmTsnLabEUKODE"));
    tKoder = AddTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
}

QList<TEuMaterial> TdmTsnLabEUKODE::Materials(const TProgress& progress)
{
    QList<TEuMaterial> materials;
    tKoder->refresh();
    tKoder->setScope(kMaterial, kMaterial);
    const int total = tKoder->recordCount();
    for (tKoder->first(); !tKoder->eof(); tKoder->next()) {
        materials << TEuMaterial{FieldText(*tKoder, "KODE").trimmed(), FieldText(*tKoder, "TEKST").trimmed(),
                                 TMaterialCode(FieldText(*tKoder, "PLSU")).EuCode().trimmed()};
        if (progress)
            progress(int(materials.size()), total);
    }
    tKoder->clearScope();
    return materials;
}

int TdmTsnLabEUKODE::WriteEuCodes(const QList<TEuCodePair>& pairs, const TProgress& progress)
{
    // A code longer than its place in the material record would be stored
    // cut, as a code no node of the tree has: nothing is written.
    for (const TEuCodePair& pair : pairs) {
        const QString code = pair.EuCode.trimmed();
        if (code.size() > TMaterialCode::kEuCode.Width)
            throw zv::db::ValueError(QStringLiteral("EU-koden ") + code + QStringLiteral(" er for lang: en EU-kode har plass til ") +
                                     QString::number(TMaterialCode::kEuCode.Width) +
                                     QStringLiteral(" tegn. Ingen EU-koder er lagret; flytt materialene til en annen kode."));
    }
    int written = 0;
    tKoder->refresh();
    tKoder->setScope(kMaterial, kMaterial);
    QList<uint32_t> records;
    for (tKoder->first(); !tKoder->eof(); tKoder->next())
        records << tKoder->recNo();
    int done = 0;
    try {
        for (const uint32_t recno : records) {
            tKoder->gotoRecNo(recno);
            const QString code = FieldText(*tKoder, "KODE");
            for (const TEuCodePair& pair : pairs) {
                if (!SameMaterialCode(pair.Material, code))
                    continue;
                try {
                    tKoder->edit();
                } catch (const zv::db::LockError&) {
                    zv::sys::Dialogs::current().message(QStringLiteral("Posten er låst av en annen bruker!"));
                    continue;
                }
                TMaterialCode material(FieldText(*tKoder, "PLSU"));
                material.SetEuCode(pair.EuCode);
                try {
                    tKoder->field(QStringLiteral("PLSU")).setValue(material.Plsu());
                    tKoder->post();
                } catch (...) {
                    if (tKoder->editing())
                        tKoder->cancel();
                    throw;
                }
                ++written;
            }
            if (progress)
                progress(++done, int(records.size()));
        }
    } catch (...) {
        tKoder->clearScope();
        throw;
    }
    tKoder->clearScope();
    return written;
}
