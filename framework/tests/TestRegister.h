// A small register built only for the tests: a list window and a record
// window over a test table, a host table and a child table for sub-lists,
// and the audit table, all in a private folder.
#pragma once

#include "framework/uFrmBrowse.h"
#include "framework/uFrmBrowsePanel.h"
#include "framework/uFrmEdit.h"

#include "core/uDataModule.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QFormLayout>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

namespace testreg {

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;

// A tag name and the index expression it sorts by.
struct TagSpec {
    const char* name;
    const char* expr;
};

// Creates folder/name.DBF from a field definition string of name, type, length and decimals
// groups, then adds one index tag per spec.
inline void CreateTable(const QString& folder, const char* name, const char* fields,
                        std::initializer_list<TagSpec> tags)
{
    const std::string path = (folder + QStringLiteral("/") + QString::fromLatin1(name) + QStringLiteral(".DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions(fields));
    auto c = xb::Cursor::open(path);
    for (const TagSpec& t : tags) c->createTag({t.name, t.expr, "", false, false});
}

// The tables of the register.
inline void CreateTables(const QString& folder)
{
    // TESTREG is the register's main table, with tags on ID and on the upper-cased name.
    CreateTable(folder, "TESTREG", "ID,C,7,0,NAVN,C,30,0,BELOP,N,10,2,DATO,D,8,0,TYPE,C,1,0",
                {{"ID", "ID"}, {"NAVN", "UPPER(NAVN)"}});
    CreateTable(folder, "HOST", "REKV,C,6,0,TSNID,C,7,0,SAKAAR,C,2,0,SAKNR,C,5,0,NAVN,C,20,0",
                {{"HREKV", "REKV"}});
    CreateTable(folder, "CHILD",
                "ID,C,7,0,REKV,C,6,0,LINKID,C,7,0,SAKAAR,C,2,0,SAKNR,C,5,0,DOK,C,3,0,DATO,D,8,0,TEKST,C,20,0",
                {{"ID", "ID"},
                 {"CTEKST", "TEKST"},
                 {"CREKV", "REKV+ID"},
                 {"NMK248", "LINKID+DTOS(DATO)"},
                 {"NMK016", "SAKAAR+SAKNR+DOK"}});
    // The audit table; TdmTest opens it in MODULE order, that is by trimmed module and key value.
    CreateTable(folder, "NMKAUDIT",
                "ID,C,7,0,STASJON,C,1,0,DATO,D,8,0,KL,C,5,0,SAKSBEH,C,4,0,ACTION,C,1,0,MODULE,C,30,0,"
                "KEYVAL,C,20,0,DELTA,M,10,0",
                {{"NMKAUDIT", "ID"}, {"ACTIONS", "ACTION+KEYVAL"}, {"MODULE", "TRIM(MODULE)+TRIM(KEYVAL)"}});
}

// The Norwegian labels of the test fields.
inline QString LabelOf(const QString& field)
{
    // Fields without an entry keep their own name as label.
    static const QHash<QString, QString> labels = {
        {"ID", "Nummer"}, {"NAVN", "Navn"}, {"BELOP", QString::fromUtf8("Beløp")}, {"DATO", "Dato"},
        {"TYPE", "Type"}, {"REKV", "Adressat"}, {"TEKST", "Tekst"}, {"LINKID", "Tilsyn"},
        {"SAKAAR", QString::fromUtf8("Saksår")}, {"SAKNR", "Saksnr"}, {"DOK", "Dok"}, {"TSNID", "Tilsyn"}};
    return labels.value(field, field);
}

// Opens the table and labels its fields, giving date fields a display width of 11. The index is
// set only when an order is given.
inline TableDataSet* OpenTable(QObject* owner, const QString& folder, const QString& table, const QString& order)
{
    auto* t = new TableDataSet(owner);
    t->setName(QStringLiteral("t") + table);
    t->setDatabaseName(folder);
    t->setTableName(table);
    t->open();
    for (zv::db::Field* f : t->dataFields()) {
        f->setDisplayLabel(LabelOf(f->name()));
        if (f->type() == zv::db::FieldType::Date) f->setDisplayWidth(11);
    }
    if (!order.isEmpty()) t->setIndexName(order);
    return t;
}

// The register's data module: its table, with new records numbered, and
// the audit table.
class TdmTest : public QObject {
public:
    TdmTest(QObject* owner, const QString& folder, const QString& table, const QString& order)
        : QObject(owner)
    {
        tMain = OpenTable(this, folder, table, order);
        tNmkAudit = OpenTable(this, folder, QStringLiteral("NMKAUDIT"), QStringLiteral("MODULE"));
        // On insert, a blank ID gets the next number right-justified to seven characters: the
        // first is "    101". lastId belongs to the module, so each new module starts again at
        // 101.
        tMain->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) {
            if (ds.state() == zv::db::DataSetState::Insert && ds.findField(QStringLiteral("ID")) &&
                ds.field(QStringLiteral("ID")).asString().trimmed().isEmpty())
                ds.field(QStringLiteral("ID")).setValue(QString::number(++lastId).rightJustified(7, QLatin1Char(' ')));
        });
        // Read when the module is built, so it must be set before a window creates its module;
        // deletes then abort.
        if (RefuseDeletes)
            tMain->setHandler(DataSetEvent::BeforeDelete, [](DataSet&) { throw zv::db::Abort(); });
    }

    // Audit records as the program's data module writes them (its ids are
    // counted under the semaphore record there).
    void Append(const TEditAudit& a)
    {
        tNmkAudit->append();
        // The audit ID is derived from the table's record count, not from a shared counter.
        tNmkAudit->field(QStringLiteral("ID")).setValue(QString::number(tNmkAudit->recordCount() + 1).rightJustified(7));
        tNmkAudit->field(QStringLiteral("ACTION")).setValue(a.Action);
        tNmkAudit->field(QStringLiteral("MODULE")).setValue(a.Module);
        tNmkAudit->field(QStringLiteral("KEYVAL")).setValue(a.KeyValue);
        tNmkAudit->field(QStringLiteral("SAKSBEH")).setValue(a.User);
        tNmkAudit->field(QStringLiteral("DELTA")).setValue(a.Delta);
        tNmkAudit->post();
    }

    static inline bool RefuseDeletes = false;
    TableDataSet* tMain = nullptr;
    TableDataSet* tNmkAudit = nullptr;
    int lastId = 100;
};

// Folder shared by every test module; tests set it before creating a window, because the module
// factories read it then.
inline QString& Folder()
{
    static QString folder;
    return folder;
}

// The record window of the test register.
class TfrmEdtTest : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtTest(QWidget* owner, const QString& table = QStringLiteral("TESTREG"),
                         const QString& order = QStringLiteral("ID"))
        : TfrmEdit(owner)
    {
        setWindowTitle(QStringLiteral("Testregister"));
        auto* dm = static_cast<TdmTest*>(CreateDataModule(
            [&](QObject* o) { return new TdmTest(o, Folder(), table, order); }, QStringLiteral("dmEdtTest")));
        SetEditDataSet(dm->tMain);
        AuditTable = dm->tNmkAudit;
        // Audit records written by the record window go to TdmTest::Append.
        AuditWriter = [dm](const TEditAudit& a) { dm->Append(a); };
        CaptionField = QStringLiteral("NAVN");
        auto* form = new QFormLayout(pnlClient);
        // One line edit per field, named ed plus the field name and bound to dsoEdit, so tests can
        // find the edit by field.
        for (const QString& f : dm->tMain->fieldNames()) {
            auto* e = new QLineEdit(pnlClient);
            e->setObjectName(QStringLiteral("ed") + f);
            new zv::db::LineEditBinder(e, dsoEdit, f);
            form->addRow(LabelOf(f) + QStringLiteral(":"), e);
        }
    }
    QString ValidationError;
    // Tests set ValidationError to make saving fail with that text; it passes only when that text
    // is empty.
    bool Validate() override
    {
        ErrorText = ValidationError;
        return ErrorText.isEmpty();
    }
};

// The list window of the test register.
class TfrmBrwTest : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwTest(QWidget* parent = nullptr, const QString& table = QStringLiteral("TESTREG"),
                         const QString& order = QStringLiteral("ID"))
        : TfrmBrowse(parent)
    {
        setObjectName(QStringLiteral("frmBrwTest"));
        setWindowTitle(QStringLiteral("Testregister"));
        auto* dm = static_cast<TdmTest*>(CreateDataModule(
            [&](QObject* o) { return new TdmTest(o, Folder(), table, order); }, QStringLiteral("dmBrwTest")));
        SetListDataSet(dm->tMain);
        dm->tMain->first();
        // The list captures table and order by value, so record windows it opens use the same
        // table and index.
        EditFormClass = [table, order](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtTest(owner, table, order); };
        PrimaryKey = QStringLiteral("ID");
        Kind = akAdressat;
    }
    TdmTest* Module() const { return static_cast<TdmTest*>(DataModule); }
};

// A record window over a standard data module, which writes its audit records.
class TdmEdtAudit : public TdmStandard {
public:
    explicit TdmEdtAudit(QObject* owner) : TdmStandard(owner)
    {
        // The standard module opens TESTREG.DBF as tTest in ID order.
        tTest = AddTable(QStringLiteral("tTest"), QStringLiteral("TESTREG.DBF"), QStringLiteral("ID"));
    }
    zv::db::TableDataSet* tTest = nullptr;
};

class TfrmEdtAudit : public TfrmEdit {
    Q_OBJECT
public:
    TfrmEdtAudit() : TfrmEdit(nullptr)
    {
        PrimaryKey = QStringLiteral("ID");
        auto* dm = static_cast<TdmEdtAudit*>(
            CreateDataModule([](QObject* o) { return new TdmEdtAudit(o); }, QStringLiteral("dmEdtAudit")));
        // DoCreate runs before the data set is handed to the form.
        dm->DoCreate();
        SetEditDataSet(dm->tTest);
    }
};

} // namespace testreg
