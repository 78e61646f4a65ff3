/*
 * Factories for two bound controls that addressee detail windows use. Each returns a new widget
 * without a parent, configured before it is bound to its field.
 */
#include "AdrWindowParts.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/zvDmLookup.h"

TVxDbLookUp* AddresseeLookUp(zv::db::DataSource* source, const char* name, const QString& field, const QString& shown)
{
    auto* e = new TVxDbLookUp;
    e->setObjectName(QString::fromLatin1(name));
    // The find settings come before the binding, so the first record shown
    // is looked up as every later one is.
    if (dmLookup) e->FindTable = dmLookup->tNMkadr;
    e->FindResultKey = QStringLiteral("REKV");
    e->FindEvalString = shown;
    e->FindStartIndex = QStringLiteral("NMKADR2");
    e->ExtraBtnShow = false;
    e->Bind(source, field);
    return e;
}

TDBVlxComboBox* CodeCombo(zv::db::DataSource* source, const char* name, const QString& field,
                          std::span<const TCodePair> pairs)
{
    auto* c = new TDBVlxComboBox;
    c->setObjectName(QString::fromLatin1(name));
    QStringList items, values;
    for (const TCodePair& p : pairs) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    // Items and values are filled in the same order, so the text at index i stores the code at
    // index i.
    c->SetItems(items);
    c->SetValues(values);
    c->Bind(source, field);
    return c;
}
