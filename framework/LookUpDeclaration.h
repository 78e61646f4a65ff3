// What a control that offers the rows of a table for its field says about
// them, where it is no lookup edit (whose find settings say it): a combo
// filled from a column of a table, a grid's drop-down. The value the control
// stores is a key of `table` (a code of `kind` where the table's rows come in
// kinds). The program's links between tables are read from its windows: the
// lookup edits' find tables, these declarations and the lists on their tabs.
//
// A control bound through a field binder names its own field; a drop-down of
// a grid names the table and field it writes (namingTable, namingField).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

struct TDeclaredLookUp {
    QString Table;        // "NMKKONTO.DBF"
    QString Kind;         // "" for a table without kinds
    QString NamingTable;  // "" when the control's binder says it
    QString NamingField;
};

inline void DeclareLookUp(QObject& control, const QString& table, const QString& kind = {},
                          const QString& namingTable = {}, const QString& namingField = {})
{
    control.setProperty("zvLookUpTable", table);
    control.setProperty("zvLookUpKind", kind);
    control.setProperty("zvNamingTable", namingTable);
    control.setProperty("zvNamingField", namingField);
}

inline std::optional<TDeclaredLookUp> DeclaredLookUp(const QObject& control)
{
    const QVariant table = control.property("zvLookUpTable");
    if (!table.isValid() || table.toString().isEmpty()) return std::nullopt;
    return TDeclaredLookUp{table.toString(), control.property("zvLookUpKind").toString(),
                           control.property("zvNamingTable").toString(), control.property("zvNamingField").toString()};
}
