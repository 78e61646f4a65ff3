// TfrmBrSund ("Brønnøysund-registeret"): the business register's page of an
// enterprise, fetched over HTTPS from the address in the settings and shown
// as text; its second page reads the labelled values out of the text and
// copies those the user keeps ticked into the addressee being edited (the
// record window saves it). A register that does not answer, or answers with
// a page of another form, is reported and nothing is copied.
#pragma once

#include "BrregPage.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace zv::db {
class TableDataSet;
}

class TfrmBrSund : public QDialog {
    Q_OBJECT
public:
    TfrmBrSund(const QString& url, zv::db::TableDataSet& addressee, QWidget* parent = nullptr);

    // Trusted certificates of the register instead of the system's (tests).
    static void SetCertificateFile(const QString& file);

    // Fetches the page (when shown); false with the reason told when it failed.
    bool Fetch();
    // The second page: the values read from the page text.
    void ReadPage();
    // "Kopier til Zorvo": the ticked values into the addressee.
    void CopyToAddressee();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum TValue { vOrgnr, vNavn, vAdresse, vPostnr, vTelefon, vMobil, vFax, vEpost, vInternett, vKontakt, kValueCount };

    QString url_;
    QString pageUrl_;
    QString pageText_;
    bool fetched_ = false;
    zv::db::TableDataSet& addressee_;
    QTabWidget* PageControl1 = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    std::array<QLineEdit*, kValueCount> edits_{};
    std::array<QCheckBox*, kValueCount> ticks_{};
    QPlainTextEdit* Memo2 = nullptr;
    QCheckBox* cbMerknader = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* bLukk = nullptr;
};

// "Br" of the addressee window: the details page of its organisation number,
// or after a question the search page of its name.
void RunBusinessRegister(QWidget* owner, zv::db::TableDataSet& addressee);
