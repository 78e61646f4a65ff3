/*
 * Builds controls the inspection windows share and fills the captions of the findings' and orders'
 * panels; NarrowRow and CodeLookUp create widgets without a parent, which the caller must place.
 */
#include "MhvWindowParts.h"

#include "MhvPanelCaption.h"

#include "framework/VxDbLookUp.h"
#include "framework/zvPrintWin.h"

#include "core/zvDmLookup.h"

#include <QHBoxLayout>

QWidget* NarrowRow(QWidget* control, int width)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    control->setFixedWidth(width);
    layout->addWidget(control);
    layout->addStretch();
    // The row is kept at least as tall as the control, so the layout cannot squeeze it.
    row->setMinimumHeight(control->sizeHint().height());
    // A lookup edit names its code in a label beside it, on the row it now has.
    if (auto* lookUp = qobject_cast<TVxLookUp*>(control)) lookUp->LookupTyped();
    return row;
}

TVxDbLookUp* CodeLookUp(zv::db::DataSource* source, const char* name, const QString& field, const QString& kind)
{
    auto* e = new TVxDbLookUp;
    e->setObjectName(QString::fromLatin1(name));
    e->Bind(source, field);
    e->ExtraBtnShow = false;
    if (dmLookup) {
        // Kind "I" searches the case-officer table, and every other kind searches the code table
        // filtered on field T by the kind; without dmLookup the edit gets no find settings.
        e->FindTable = kind == QLatin1String("I") ? dmLookup->tSaksbeh : dmLookup->tKoder;
        e->FindPrefix = kind;
        e->FindPrefixField = QStringLiteral("T");
        e->FindResultKey = QStringLiteral("KODE");
        e->FindEvalString = QStringLiteral("TEKST");
        e->FindStartIndex = QStringLiteral("NMK502");
    }
    return e;
}

TListTab WithOwnerTag(TListTab tab, int tag)
{
    tab.OwnerTag = tag;
    return tab;
}

void ShowMhvPanelCaptions(const TListTabs& tabs, const QString& virid)
{
    SetPanelAddressee(tabs.Page(QStringLiteral("Undersøkelser")), QStringLiteral("Undersøkelser: "), virid);
    SetPanelAddressee(tabs.Page(QStringLiteral("Pålegg/vedtak")), QStringLiteral("Pålegg/Vedtak: "), virid);
}

void PrintRemarks(const QString& heading, const QString& remarks, bool always)
{
    // With `always`, a blank text still prints its heading and one empty line, because splitting
    // "" gives one empty string.
    if (!always && remarks.trimmed().isEmpty()) return;
    PrintWinLine(QStringLiteral("=="), heading);
    // Splitting on \n and dropping \r turns CRLF text into one printed line per text line.
    for (const QString& line : remarks.split(QLatin1Char('\n')))
        PrintWinLine(QString(), QString(line).remove(QLatin1Char('\r')));
}
