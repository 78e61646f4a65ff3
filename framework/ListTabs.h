// TListTabs: a page control whose tabs show the lists of other areas tied to
// the window's current record (the archive cards, inspections, samples ... of
// an addressee). Each list tab names its list window by class name (see
// FormClassRegistry.h), the fixed part of the window's name and the relation
// key; the list is made the first time its tab is shown, docked on the tab
// through the window manager and tied to the host by the host's LinkChild.
// A tab whose class is not registered yet shows "Ikke tilgjengelig ennå".
//
// Lists are made only once the tabs are armed: a window that arms them on
// the first mouse move over the page control (Arm on hover) refuses a tab
// change before that, so no list is made until the user reaches for them.
//
// Tabs are found by caption; a hidden tab is out of the tab bar and never
// makes its list.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QTabWidget;
class QWidget;
class TfrmBrowse;

struct TListTab {
    QString Caption;             // "Arkiv"
    QString ClassName;           // "TfrmBrwArkiv"
    QString Name;                // "frmBrwArkivPanel": the window's name after its owner's
    QString Key;                 // relation key, "REKV" or "ARKSTED ON REKV"
    bool OwnedByTab = false;     // the tab page is the window's owner (else the host)
    int OwnerTag = 0;            // the owner's "Tag" while the list is made (its record kind)
    QStringList HiddenColumns;   // fields of the list's table not shown (missing ones ignored)
    QString IndexName;           // the list's table ordered by this tag first ("" keeps its own)

    // For tables of tabs: ListTab(...).OwnedByTheTab(1).Hiding({"Adressat"}).
    TListTab& OwnedByTheTab(int ownerTag = 0)
    {
        OwnedByTab = true;
        OwnerTag = ownerTag;
        return *this;
    }
    TListTab& Hiding(const QStringList& columns)
    {
        HiddenColumns = columns;
        return *this;
    }
    TListTab& OrderedBy(const QString& indexName)
    {
        IndexName = indexName;
        return *this;
    }
};

// A list tab: its caption, the list's class, the fixed part of its window
// name and the relation key.
inline TListTab ListTab(const char* caption, const char* className, const char* name, const char* key)
{
    TListTab tab;
    tab.Caption = QString::fromUtf8(caption);
    tab.ClassName = QString::fromLatin1(className);
    tab.Name = QString::fromLatin1(name);
    tab.Key = QString::fromLatin1(key);
    return tab;
}

class TListTabs : public QObject {
    Q_OBJECT
public:
    // Ties a list to the host under a relation key (the host's LinkChild).
    using TLinkChild = std::function<void(TfrmBrowse* child, const QString& key)>;

    TListTabs(QTabWidget* pages, QWidget* host, TLinkChild link);

    // A tab of the window's own (a memo, the info window): `content` fills it.
    QWidget* AddPage(const QString& caption, QWidget* content);
    // A tab that shows a list of another area.
    QWidget* AddList(const TListTab& tab);

    QWidget* Page(const QString& caption) const;
    // The list tabs (hidden ones too), in no particular order.
    QList<TListTab> Tabs() const { return tabs_.values(); }
    // The list of a list tab; null until it was made.
    TfrmBrowse* List(const QString& caption) const;

    void SetTabVisible(const QString& caption, bool visible);
    bool IsTabVisible(const QString& caption) const;
    void ShowTab(const QString& caption);

    // Arming: on hover (the page control arms itself on the first mouse
    // move) or by the window itself (Arm()).
    void ArmOnHover();
    void Arm();
    bool Armed() const { return armed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCurrentChanged(int index);
    void Embed(QWidget* page);
    int IndexOf(const QString& caption) const;

    QTabWidget* pages_;
    QPointer<QWidget> host_;
    TLinkChild link_;
    QHash<QWidget*, TListTab> tabs_;
    QHash<QWidget*, QPointer<TfrmBrowse>> lists_;
    bool armed_ = true;
    int current_ = -1;
};
