// The links between the tables, read from the program itself: every lookup
// edit of every window (its find table and code kind, and the field it is
// bound to), every control that declares the table its values come from (a
// combo filled from a table, a grid's drop-down), and every list on a tab of
// a window (the list's rows named by the host's row through the tab's
// relation key). Each link is a reference the tables' rules keep, or stands
// in the list of links whose named row may go, with the reason.
//
// The data modules' own delete checks are that same map: every entry of a
// module's Relations is a rule of the map.
#include "DemoProgram.h"

#include "core/TableRules.h"
#include "core/uDataModule.h"
#include "core/zvTableConst.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/LookUpDeclaration.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"
#include "framework/uFrmEdit.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include "sys/ScriptedDialogs.h"

#include <QDialog>
#include <QTimer>

#include <map>
#include <set>
#include <tuple>

namespace zv::test {
namespace {

// One link: rows of `naming` name a row of `table` (of `kind`) by `field`.
struct TLink {
    QString table;
    QString kind;
    QString naming;
    QString field;
    bool operator<(const TLink& o) const
    {
        return std::tie(table, kind, naming, field) < std::tie(o.table, o.kind, o.naming, o.field);
    }
    QString text() const
    {
        return naming + QLatin1Char('.') + field + QStringLiteral(" -> ") + table
               + (kind.isEmpty() ? QString() : QStringLiteral(" kind ") + kind);
    }
};

// The dictionary's name of a data folder table, or empty for a table the
// dictionary does not know (a work folder's own file).
QString DictionaryName(const zv::db::DataSet* ds)
{
    const auto* t = qobject_cast<const zv::db::TableDataSet*>(ds);
    if (!t || t->tableName().isEmpty()) return {};
    const TableDef* def = FindTableDef(t->tableName().toStdString());
    return def ? QString::fromStdString(TableBaseName(t->tableName().toStdString())) : QString();
}

QString DictionaryName(const QString& tableFile)
{
    const TableDef* def = FindTableDef(tableFile.toStdString());
    return def ? QString::fromStdString(TableBaseName(tableFile.toStdString())) : QString();
}

class TableLinks : public DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        logIn();
        scope_ = std::make_unique<zv::sys::ScopedDialogs>(answers_);
        // A window that asks something of its own while it is made is left.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
        });
        closer_.start(50);
    }
    void TearDown() override
    {
        closer_.stop();
        scope_.reset();
        DemoProgram::TearDown();
    }

    // The links a window's controls and tabs declare.
    void collect(QWidget& window, const QString& where)
    {
        for (TVxDbLookUp* lookup : window.findChildren<TVxDbLookUp*>()) {
            zv::db::FieldBinder* binder = lookup->Binder();
            if (!binder || !binder->source() || !lookup->FindTable) continue;
            const QString kind = lookup->FindPrefixField.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
                                     ? lookup->FindPrefix.trimmed()
                                     : QString();
            add({DictionaryName(lookup->FindTable.data()), kind, DictionaryName(binder->source()->dataSet()),
                 binder->fieldName().toUpper()},
                where + QLatin1Char(' ') + lookup->objectName());
        }
        for (QObject* o : window.findChildren<QObject*>()) {
            const std::optional<TDeclaredLookUp> declared = DeclaredLookUp(*o);
            if (!declared) continue;
            QString naming = DictionaryName(declared->NamingTable);
            QString field = declared->NamingField.toUpper();
            if (naming.isEmpty()) {
                auto* binder = o->findChild<zv::db::FieldBinder*>(QString(), Qt::FindDirectChildrenOnly);
                if (!binder || !binder->source()) continue;
                naming = DictionaryName(binder->source()->dataSet());
                field = binder->fieldName().toUpper();
            }
            add({DictionaryName(declared->Table), declared->Kind, naming, field}, where + QLatin1Char(' ') + o->objectName());
        }
        for (TListTabs* tabs : window.findChildren<TListTabs*>()) {
            const QString host = HostTable(tabs);
            if (host.isEmpty()) continue;
            for (const TListTab& tab : tabs->Tabs()) {
                const QString child = ListTableOf(tab.ClassName);
                if (child.isEmpty()) continue;
                // "CHILDFIELD ON HOSTFIELD", or one field of both.
                const QString childField = tab.Key.section(QStringLiteral(" ON "), 0, 0).trimmed().toUpper();
                add({host, {}, child, childField}, where + QStringLiteral(" tab ") + tab.Caption);
            }
        }
    }

    void add(const TLink& link, const QString& where)
    {
        if (link.table.isEmpty() || link.naming.isEmpty() || link.field.isEmpty()) return;
        // A window's own key in its own table (a lookup of the record itself) is no link.
        if (link.table == link.naming && KeyRulesOf(link.table).size() > 0) {
            bool ownKey = false;
            for (const TKeyRule* rule : KeyRulesOf(link.table))
                ownKey = ownKey || QString::fromLatin1(rule->required).split(QLatin1Char(',')).contains(link.field);
            if (ownKey) return;
        }
        links_[link] << where;
    }

    // The table of the record or list window the tabs stand in.
    static QString HostTable(TListTabs* tabs)
    {
        for (QObject* o = tabs->parent(); o; o = o->parent()) {
            if (auto* edit = qobject_cast<TfrmEdit*>(o)) return DictionaryName(edit->EditTable());
            if (auto* list = qobject_cast<TfrmBrowse*>(o)) return DictionaryName(list->ListTable());
        }
        return {};
    }

    QString ListTableOf(const QString& className)
    {
        if (const auto found = listTables_.find(className); found != listTables_.end()) return found->second;
        QString table;
        if (const TFormClass make = FormClassOf(className)) {
            QWidget panel;
            const std::unique_ptr<QWidget> list(make(&panel));
            if (auto* browse = qobject_cast<TfrmBrowse*>(list.get())) table = DictionaryName(browse->ListTable());
        }
        listTables_[className] = table;
        return table;
    }

    // Every registered record window and window class, made as the program makes them.
    void collectEveryWindow()
    {
        for (const QString& className : TRecordWindowRegistry::Instance().ClassNames()) {
            SCOPED_TRACE(className.toStdString());
            std::unique_ptr<TLookupRecordWindow> window = CreateRecordWindow(className);
            auto* holder = dynamic_cast<TEditFormWindow*>(window.get());
            ASSERT_TRUE(holder && holder->Form()) << className.toStdString();
            holder->Form()->show();
            QApplication::processEvents();
            collect(*holder->Form(), className);
            collectRelations(*holder->Form(), className);
            holder->Form()->close();
            window.reset();
            QApplication::processEvents();
        }
        for (const QString& className : RegisteredFormClasses()) {
            SCOPED_TRACE(className.toStdString());
            QWidget panel;
            panel.resize(800, 500);
            const std::unique_ptr<QWidget> window(FormClassOf(className)(&panel));
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            collect(*window, className);
            collectRelations(*window, className);
        }
    }

    // Each data module's own delete checks.
    void collectRelations(QWidget& window, const QString& where)
    {
        for (TdmStandard* m : window.findChildren<TdmStandard*>())
            for (const QString& entry : m->Relations) relations_[entry] << where + QLatin1Char(' ') + m->objectName();
    }

    std::map<TLink, QStringList> links_;
    std::map<QString, QStringList> relations_;
    std::map<QString, QString> listTables_;
    zv::sys::ScriptedDialogs answers_{[](const QString&) {}};
    std::unique_ptr<zv::sys::ScopedDialogs> scope_;
    QTimer closer_;
};

TEST_F(TableLinks, EveryLinkTheWindowsDeclareHasARuleOrAReasonToGo)
{
    collectEveryWindow();
    ASSERT_GT(links_.size(), 40u);
    QStringList missing, both;
    for (const auto& [link, where] : links_) {
        const bool ruled = ReferenceRuleCovers(link.table, link.kind, link.naming, link.field);
        const TLinkExemption* exempt = LinkExemptionFor(link.table, link.kind, link.naming, link.field);
        if (!ruled && !exempt) missing << link.text() + QStringLiteral("   (") + where.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (ruled && exempt) both << link.text();
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " links without a rule:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    // A link with a rule needs no reason to go.
    EXPECT_TRUE(both.isEmpty()) << both.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableLinks, EveryDataModulesDeleteCheckIsARuleOfTheMap)
{
    collectEveryWindow();
    ASSERT_FALSE(relations_.empty());
    std::set<QString> mapped;
    for (const TReferenceRule& rule : ReferenceRules()) mapped.insert(QString::fromLatin1(rule.entry));
    for (const QString& entry : EveryModuleReference()) mapped.insert(entry);
    QStringList stray;
    for (const auto& [entry, where] : relations_)
        if (!mapped.count(entry)) stray << entry + QStringLiteral("   (") + where.join(QStringLiteral(", ")) + QLatin1Char(')');
    EXPECT_TRUE(stray.isEmpty()) << stray.join(QLatin1Char('\n')).toStdString();
}

// The list of links whose named row may go says why, once for each link,
// and names links the program has.
TEST_F(TableLinks, EveryReasonToGoIsGivenOnceForALinkOfTheProgram)
{
    collectEveryWindow();
    std::set<TLink> seen;
    for (const TLinkExemption& e : LinkExemptions()) {
        const TLink link{QString::fromLatin1(e.table), QString::fromLatin1(e.kind), QString::fromLatin1(e.namingTable),
                         QString::fromLatin1(e.field)};
        SCOPED_TRACE(link.text().toStdString());
        EXPECT_GT(QString::fromUtf8(e.reason).trimmed().size(), 10);
        EXPECT_TRUE(seen.insert(link).second);
        EXPECT_TRUE(links_.count(link));
    }
}

} // namespace
} // namespace zv::test
