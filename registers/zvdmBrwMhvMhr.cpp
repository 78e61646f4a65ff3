/*
 * Builds the document list modules over a report table and the archive card table NMK01, and
 * answers questions about the card of the current row. FindCard moves tNmk01 to the row's card by
 * year and journal number, and DocumentFile calls it itself. CardIsLast and CardIsReferenced read
 * tNmk01 wherever it stands, so FindCard must succeed before them.
 */
#include "zvdmBrwMhvMhr.h"

#include "MhvDocumentRules.h"

#include "core/ArchiveDocumentPath.h"
#include "core/FieldText.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "sys/Folders.h"

#include <QFileInfo>

using zv::db::FieldType;
using zv::db::TableDataSet;

// tableName and indexName choose the document table. The five string fields are added to it; only
// AAR, JRNLNR and OVER are labelled and visible.
TdmBrowseNmkRap::TdmBrowseNmkRap(QObject* owner, const QString& tableName, const QString& indexName)
    : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrowseNmkRap"));
    tNmkRap = AddTable(QStringLiteral("tNmkRap"), tableName, indexName);
    tNmk01 = AddTable(QStringLiteral("tNmk01"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    const struct {
        const char* name;
        const char* label;
        bool shown;
    } fields[] = {{"AAR", "År", true},     {"JRNLNR", "Jrnlnr", true}, {"OVER", "Overskrift", true},
                  {"RAPID", "", false},    {"TSNID", "", false}};
    for (const auto& f : fields) {
        zv::db::Field& field = tNmkRap->addField(QString::fromLatin1(f.name), FieldType::String);
        if (*f.label)
            field.setDisplayLabel(QString::fromUtf8(f.label));
        field.setVisible(f.shown);
    }
}

QStringList TdmBrowseNmkRap::Columns()
{
    return {QStringLiteral("AAR"), QStringLiteral("JRNLNR"), QStringLiteral("OVER")};
}

bool TdmBrowseNmkRap::FindCard()
{
    // There is no card without an open, non-empty table and a journal number. tNmk01 is refreshed
    // first so that the seek sees the table's current contents.
    if (!tNmkRap->active() || tNmkRap->isEmpty() || Text(*tNmkRap, "JRNLNR").trimmed().isEmpty())
        return false;
    tNmk01->refresh();
    return tNmk01->findKey(MhvDocumentCardKey(Text(*tNmkRap, "AAR"), Text(*tNmkRap, "JRNLNR")), false);
}

QString TdmBrowseNmkRap::DocumentFile()
{
    if (!FindCard())
        return {};
    const QString path = ArchiveDocumentPath(DocPath, Text(*tNmkRap, "AAR"), Text(*tNmkRap, "JRNLNR"),
                                             tNmk01->field(QStringLiteral("REGDATO")).asDate());
    // A path ending in a slash has no file part, so it gives an empty result.
    return path.endsWith(QLatin1Char('/')) ? QString() : path;
}

bool TdmBrowseNmkRap::CardIsLast()
{
    // A separate read-only NMK01 table is opened so that moving to its last card leaves tNmk01
    // where it stands.
    TableDataSet check;
    UseDataFolder(check);
    check.setTableName(QStringLiteral("NMK01.DBF"));
    check.setIndexName(QStringLiteral("NMK011"));
    check.setReadOnly(true);
    check.open();
    check.last();
    return !check.isEmpty() && Text(check, "AAR") == Text(*tNmk01, "AAR")
           && Text(check, "JRNLNR") == Text(*tNmk01, "JRNLNR");
}

bool TdmBrowseNmkRap::CardIsReferenced()
{
    const QString key = Text(*tNmk01, "AAR") + Text(*tNmk01, "JRNLNR");
    const struct {
        const char* table;
        const char* tag;
    } links[] = {{"NMKVEDL.DBF", "NMKVEDL"}, {"NMKKOPI.DBF", "NMKKOPI"}, {"NMKRSKRV.DBF", "NMKRSKRV"},
                 {"NMKRSKRVMAIL.DBF", "NMKRSKRVMAIL"}};
    for (const auto& link : links) {
        // Link tables for which TableFileName gives no file are skipped. The first link table that
        // holds the year+journal key answers true.
        const QString file = TableFileName(QString::fromLatin1(link.table));
        if (file.isEmpty())
            continue;
        TableDataSet rows;
        UseDataFolder(rows);
        rows.setTableName(file);
        rows.setIndexName(QString::fromLatin1(link.tag));
        rows.setReadOnly(true);
        rows.open();
        if (rows.findKey(key, false))
            return true;
    }
    return false;
}

TdmBrwMhvMhr::TdmBrwMhvMhr(QObject* owner) : TdmBrowseNmkRap(owner, QStringLiteral("NMKMHR.DBF"), QStringLiteral("NMKMHR"))
{
    setObjectName(QStringLiteral("dmBrwMhvMhr"));
    Caption = QStringLiteral("Tilsynsdokumenter");
}
