#include "zvdmBrwArbList.h"

#include "LabListFields.h"
#include "WorkListRules.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvTableConst.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

using zv::db::FieldType;

namespace {

constexpr TLabListField kColumns[] = {
    {"KODE", "Kode", FieldType::String, 0, 6},
    {"TEKST", "Beskrivelse", FieldType::String, 0, 32},
    {"MATERIALE", "Materiale", FieldType::String, 0, 10},
    {"ARB11", "Analyse 1", FieldType::String, 0, 9},
    {"ARB12", "Analyse 2", FieldType::String, 0, 9},
    {"ARB13", "Analyse 3", FieldType::String, 0, 9},
    {"ARB14", "Analyse 4", FieldType::String, 0, 9},
    {"ARB15", "Analyse 5", FieldType::String, 0, 9},
    {"DATO", "Sist kjørt", FieldType::Date, 0, 11},
};

} // namespace

TdmBrwArbList::TdmBrwArbList(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwArbList"));
    tNmkADef = AddTable(QStringLiteral("tNmkADef"), QStringLiteral("NMKADEF.DBF"));
    DeclareLabListFields(*tNmkADef, kColumns);
    DeclareHiddenDictionaryFields(*tNmkADef, QStringLiteral("NMKADEF.DBF"));
    tNmkADef->setHandler(zv::db::DataSetEvent::AfterDelete, [this](zv::db::DataSet&) { RemoveListFiles(); });
}

QString TdmBrwArbList::ListFile() const
{
    return WorkListTableName(RecordText(tNmkADef, "KODE"));
}

// A list open at another workstation stays, and so does its definition:
// the list would be left without one.
void TdmBrwArbList::TableBeforeDelete(zv::db::TableDataSet& table)
{
    TdmStandard::TableBeforeDelete(table);
    if (&table != tNmkADef)
        return;
    deletedList_.clear();
    const QString file = ListFile();
    // The server's list tables are its own to keep; an unreadable code names none.
    if (ServerMode || file.isEmpty())
        return;
    const QString path = zv::sys::Folders::findFile(GetDataPath(), file);
    if (path.isEmpty())
        return;
    TCheckDll& dll = CheckDll();
    if (dll.loaded && dll.AmAlone && !dll.AmAlone(path.toStdString().c_str()))
        throw zv::db::DataError(xb::Error::Kind::Locked,
                                QStringLiteral("Arbeidslisten er i bruk av noen andre!\rArbeidslisten ")
                                    + RecordText(tNmkADef, "KODE").trimmed() + QStringLiteral(" slettes ikke."));
    deletedList_ = path;
}

void TdmBrwArbList::RemoveListFiles()
{
    const QString path = std::exchange(deletedList_, QString());
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    for (const QString& other : QDir(info.absolutePath()).entryList(QDir::Files)) {
        const QFileInfo candidate(other);
        const QString suffix = candidate.suffix().toUpper();
        if (candidate.completeBaseName().compare(base, Qt::CaseInsensitive) != 0
            || !(suffix == QLatin1String("DBF") || suffix == QLatin1String("CDX") || suffix == QLatin1String("FPT")))
            continue;
        if (!QFile::remove(info.absoluteDir().filePath(other)))
            Trace(QStringLiteral("Kunne ikke slette ") + other);
    }
}
