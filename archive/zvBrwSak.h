// TfrmBrwSak ("Saksregister"): the case register, docked in the main window
// by the case archive's action and on the addressee windows' tab "Saker"
// (tied by VIRID). Under the grid: the current case's details ("Detaljer")
// and its archive cards ("Arkivkort", the compact card list tied by
// SAKAAR+SAKNR). The case window opens on a row. Needs the archive read right.
#pragma once

#include "framework/uFrmBrowsePanel.h"

#include <QWidget>

class QLabel;
class QTabWidget;
class TdmBrwSak;

namespace zv::db {
class DataSet;
}

// The details of a case as the register shows them.
struct TSakInfo {
    QString Saksnr;       // "2026/12"
    QString RegDato;
    QString Rekv;         // the code of the addressee the case concerns
    QString Adr;
    QString Overskrift;
    QString Saksbeh;
    QString BedrArkiv;
    QString Koder[3];
    QString Avsluttet;
};
TSakInfo SakInfoOf(const zv::db::DataSet& sak);

class TfrmBrwSakInfoWin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBrwSakInfoWin(QWidget* parent = nullptr);
    void Show(const TSakInfo& info);
    QString Text(const QString& name) const;

private:
    QLabel* Add(class QGridLayout* grid, int row, int column, const char* caption, const char* name);
};

class TfrmBrwSak : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwSak(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 4010;

    TdmBrwSak* Module() const;
    TfrmBrwSakInfoWin* Info() const { return info_; }
    QTabWidget* Pages() const { return pages_; }
    // The card list on "Arkivkort" (made when the tab is first shown).
    TfrmBrowse* CardList() const { return cards_; }

    void UpdateInfoWin() override;
    void PrepareSearchLookUp(TVxLookUp& edit) override;

private:
    void CreatePages();
    void CreateMenus();
    void ShowCards();

    QTabWidget* pages_ = nullptr;
    QWidget* tsArkivkort = nullptr;
    TfrmBrwSakInfoWin* info_ = nullptr;
    QPointer<TfrmBrowse> cards_;
};
