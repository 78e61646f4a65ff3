// TfrmPostDialog ("Innstillinger postliste...."): what the post list shows.
// Page "Standard" chooses a period or a range of journal numbers, the date
// the period is about, a status, one case officer, incoming and/or outgoing
// post and the office's journal or the public list; page "Offentlig
// postliste" chooses the public list of incoming post or of outgoing post
// that has been dealt with. "Lagre innstilling" keeps the choices for the
// user (section PostDialog of the program's registry key); OK builds the
// list's filter and title.
#pragma once

#include "PostListRules.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QWidget;
class TVlxComboBox;
class TVlxKalDLG;
class TVxLookUp;

class TfrmPostDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPostDialog(QWidget* parent = nullptr);

    // Results for the main window, after OK.
    QString Filter;
    QString Title;
    bool PublicList = false;
    int CurrentYear = 0;

    // The choices as they stand.
    PostList::TOptions Options() const;
    // "Dagens journal" in front on the page "Standard".
    bool OfficeJournal() const;
    bool WithSummary() const;
    // "0000": "1" where Arkiv, Saksbeh, Adressat, Dok / Overskrift are ticked.
    QString PublicListOptions() const;

    void LoadOptions();
    void SaveOptions();

    // Today as the dialog sees it (tests set a day of their own before the
    // periods are worked out).
    static QDate Today();
    static void SetToday(const QDate& day);

private:
    void Ok();
    void ResetNumbers();
    void PeriodChosen(bool publicPage);
    void ModeChosen();
    void DateTypeChanged();

    QTabWidget* PageControl1 = nullptr;
    QButtonGroup* rgMain = nullptr;
    QWidget* pnlTid = nullptr;
    QWidget* pnlNr = nullptr;
    QLineEdit* eFraJnr = nullptr;
    QLineEdit* eTilJnr = nullptr;
    QButtonGroup* rgTid = nullptr;
    TVlxComboBox* cbDateType = nullptr;
    TVlxKalDLG* mkDate1 = nullptr;
    TVlxKalDLG* mkDate2 = nullptr;
    TVlxComboBox* vxStatus = nullptr;
    QCheckBox* cbStatusDato = nullptr;
    TVxLookUp* vxSaksbeh = nullptr;
    QButtonGroup* rgInnUt = nullptr;
    QButtonGroup* rgOffentlig = nullptr;
    QCheckBox* cbSammen = nullptr;
    QButtonGroup* rgVisWhat = nullptr;
    QButtonGroup* rgTid2 = nullptr;
    TVlxKalDLG* mkDate3 = nullptr;
    TVlxKalDLG* mkDate4 = nullptr;
    QCheckBox* cbSaksbeh = nullptr;
    QCheckBox* cbArkiv = nullptr;
    QCheckBox* cbAdressat = nullptr;
    QCheckBox* cbDok = nullptr;
};
