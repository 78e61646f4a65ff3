// TfrmMerging ("Fletter...   Vent..."): the document merge, a small tool
// window that stays on top and shows each step as it is done.
//
// Mode "A" (an archive card): the card's data merged with a letter template
// into the card's main document. Mode "M" (an inspection): the inspection's
// orders and decisions merged into the sub-document vedtak.doc, an archive
// card registered for the document (or the card handed over from the
// archive taken), the document recorded in NMKMHR, then the main document
// merged for that card with vedtak.doc put in at the marker "*vedtak*".
// The template "#" registers the card and the document row only.
//
// A card's existing document is replaced only after the user's answer; a
// merge whose document was not written ends with a failure, never "Ferdig.";
// the reference card is cleared when the merge has used it. The buttons
// come alive at the last step; the window frees itself when closed.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <map>

class QLabel;
class QProgressBar;
class QPushButton;
class TMergeClass;
class TMergeItems;
class TdmFMerge;

namespace zv::office {
class TextDocument;
}

class TfrmMerging : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMerging(QWidget* owner = nullptr);
    ~TfrmMerging() override;

    TdmFMerge* Module() const { return dm_; }

    // ---- state of one merge
    QString TemplatePath;
    int CardRecNo = -1;
    QString CardAar;
    QString CardJrnlNr;
    QString DocTitle;
    QString DocFileName;
    QDate InspectionDate;

    // "A" or "M": the window's layout.
    void SetMode(QChar mode);
    // Merges the card at record `recNo` (-1: the card tArkiv stands on) with
    // the template into `documentPath`; true when the document was written.
    bool MergeArchiveCard(int recNo, const QString& templatePath, const QString& documentPath);
    // Merges a document for the inspection at record `recNo`: `templatePath`
    // ("#": register only) and the decisions template of its template
    // record (empty: none).
    void MergeInspection(int recNo, const QString& templatePath, const QString& decisionTemplate);
    // The main document path of the card tArkiv stands on.
    QString DocumentPath() const;
    // Shows the text of a step (1, 2, 3, 10, 21 to 26).
    void ShowStep(int step, const QString& text);
    QString StepText(int step) const;
    // Whether the last merge wrote its document.
    bool Succeeded() const { return succeeded_; }

private:
    void BuildControls();
    void RegisterArchiveCard();
    void RegisterInspectionDocument();
    void MergeMainDocument();
    bool MergeDecisions(const QString& decisionTemplate);
    void FillArchiveItems(TMergeItems& items);
    void FinishMainDocument(zv::office::TextDocument& merged);
    void OpenCard();
    void ShowDocument();
    QString VedtakPath() const;

    TdmFMerge* dm_ = nullptr;
    TMergeClass* mrgArkiv = nullptr;
    TMergeClass* mrgMHV = nullptr;
    QWidget* pnlMhv = nullptr;
    std::map<int, QLabel*> steps_;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnArkivkort = nullptr;
    QPushButton* btnVis = nullptr;
    QPushButton* btnAvslutt = nullptr;
    QString documentPath_;
    bool inspection_ = false;
    bool succeeded_ = false;
};
