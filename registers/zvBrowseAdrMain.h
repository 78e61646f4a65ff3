// TfrmBrowseAdrMain ("Registrerte adressater"): the list of the addressee
// register, over TzvdmAdrMain, ordered by name. Under the grid a page control
// shows the current addressee's details ("Detaljer", the info window), its
// remarks and, once the user reaches for the tabs, the lists of other areas
// tied to it (archive, inspections, samples, cases ...). Rows of inactive
// addressees are grey, attached ones blue.
//
// The menu "&Handling" carries the register's commands: the code tables, the
// repair of the active flag, the recipient file of a circular letter from the
// marked rows, and the code change. The main window's trade action filters
// the list by a trade the user picks (PickTrade, TradeFilter), on the
// addressee or on one of its sub-units.
//
// Multi-row commands lock each record before they change it and skip, naming
// it, a record another workstation holds.
#pragma once

#include "framework/uFrmBrowsePanel.h"

#include <optional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TfrmInfoAdrMain;
class TListTabs;
class TVxLookUp;
class TzvdmAdrMain;
struct TAdrInfo;

namespace zv::db {
struct RowStyle;
}

class TfrmBrowseAdrMain : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrowseAdrMain(QWidget* parent = nullptr);
    ~TfrmBrowseAdrMain() override;

    static constexpr int kHelpContext = 2010;

    // The trade of the main window's trade filter; empty: none.
    QString TradeFilter;
    // The main window's trade pick: the find dialog of the list's trade
    // look-up. The chosen trade code, or nothing when the user cancelled.
    std::optional<QString> PickTrade();
    // The text of the trade just picked, as the look-up found it.
    QString PickedTradeText() const;

    TzvdmAdrMain* Module() const;

    // ---- the register's commands (the menu "&Handling")
    // "Oppdater Aktiv / Ikke Aktiv": AKTIV follows the "÷" mark of the name
    // on every addressee of the list.
    void UpdateActiveFlags();
    // "&Lag sekundærdokument": the recipient file of a circular letter from
    // the marked rows.
    void MakeSecondaryDocument();
    // "Endre Rekv. kode": the code change for the current row.
    void ChangeCode();
    // "&Postnr./Sted" (1), "&Kommune" (2), "&Bransjer" (3), "&Geografiske
    // steder" (4), "2 første siffer i REKV" (5): the code table's search dialog.
    void OpenCodeTable(int tag);

    // ---- overrides of the list base
    bool RecordMatches(zv::db::DataSet& dataSet, const QString& expression) override;
    bool TestsItself(const QString& expression) override;
    void PrepareSearchLookUp(TVxLookUp& edit) override;
    void BuildTree() override;
    void UpdateInfoWin() override;

    // The info window and the page control under the grid, for the windows
    // that look at the list (tests among them).
    TfrmInfoAdrMain* Info() const;
    TListTabs* Tabs() const { return tabs_; }

private:
    void CreateModule();
    void CreatePages();
    void CreateDataMenu();
    void CreateTradeLookUp();
    void ApplyRights();
    void StyleRow(const zv::db::DataSet& row, zv::db::RowStyle& style) const;
    TAdrInfo CurrentInfo() const;
    // The seeks the current row's info and tabs make, asked for together.
    void AskRowSeeksAhead() const;
    void ApplyRowTabRules();
    void UpdateTablesMenu();

    QTabWidget* PageControl1 = nullptr;
    TListTabs* tabs_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    TVxLookUp* vxBransje = nullptr;
    QAction* Postnr1 = nullptr;
    QAction* Bransjer1 = nullptr;
    QAction* acOppdaterAktiv = nullptr;
    QAction* acOppdaterKategorier = nullptr;
    QAction* acSekundDok = nullptr;
    QAction* acEndreKode = nullptr;
};
