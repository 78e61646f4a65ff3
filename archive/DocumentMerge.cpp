/*
 * Connects the merge window (TfrmMerging) to the archive card and to the inspection window.
 * InstallDocumentMerge must run before either can merge: it hands MergeCard to SetArchiveCardMerge
 * and registers MergeInspectionDocument under kInspectionMergeAction. The inspection path reads
 * the current NMKMHT record, asks for archive data in TfrmTsnRapport and lets the user pick an 'H'
 * template in TfrmMailMerge. It then opens the merge window through MergeReport. Both paths rely
 * on the global lookup module dmLookup and the document folder DocPath.
 */
#include "DocumentMerge.h"

#include "ArchiveDocuments.h"
#include "LetterTemplates.h"
#include "frmMailMerge.h"
#include "frmTsnRapport.h"
#include "uFmerge.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "framework/FormClassRegistry.h"
#include "framework/VxLookUp.h"
#include "framework/WindowOwner.h"
#include "framework/uFrmEdit.h"
#include "sys/Dialogs.h"

#include <QLineEdit>

using zv::sys::Dialogs;

namespace {

bool MergeCard(QWidget* owner, uint32_t cardRecNo, const QString& templatePath, const QString& documentPath)
{
    TfrmMerging* window = nullptr;
    try {
        // Construction can throw. The failure is shown to the user, and false tells the card that
        // nothing was merged.
        window = new TfrmMerging(WindowOwner(owner));
    } catch (const std::exception& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke starte flettingen:\r") + QString::fromUtf8(e.what()));
        return false;
    }
    // Mode 'A' is the archive card; MergeReport uses 'M' for inspections.
    window->SetMode(QLatin1Char('A'));
    window->show();
    // Forces a paint so the window is visible before the merge call runs.
    window->repaint();
    return window->MergeArchiveCard(int(cardRecNo), templatePath, documentPath);
}

// The decisions template of the chosen inspection template: its template
// record's, or, for a file chosen from disk, the one beside it.
QString DecisionTemplate(const TfrmMailMerge& chooser)
{
    // An empty TemplateCode means the file was picked from disk, so the decision template is
    // derived from its name ("brevH1.DOT" gives "brevS1.DOT"). Otherwise it comes from the
    // template record, in the chosen language form.
    const QString path = chooser.TemplateCode.isEmpty()
                             ? LetterTemplates::DecisionTemplatePath(chooser.TemplateFile)
                             : LetterTemplates::DecisionTemplateOf(DocPath, chooser.TemplateCode, chooser.Nynorsk());
    const QString existing = LetterTemplates::ExistingFile(path);
    // When the file is not found on disk, the unresolved path is still passed on.
    return existing.isEmpty() ? path : existing;
}

} // namespace

void MergeReport(QWidget* owner, int recNo, const QString& templatePath, const QString& decisionTemplate)
{
    TfrmMerging* window = nullptr;
    try {
        window = new TfrmMerging(WindowOwner(owner));
    } catch (const std::exception& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke starte flettingen:\r") + QString::fromUtf8(e.what()));
        return;
    }
    window->SetMode(QLatin1Char('M'));
    window->show();
    window->repaint();
    window->MergeInspection(recNo, templatePath, decisionTemplate);
}

void MergeInspectionDocument(QWidget* inspectionWindow)
{
    auto* form = qobject_cast<TfrmEdit*>(inspectionWindow);
    zv::db::TableDataSet* inspection = form ? form->EditTable() : nullptr;
    // Does nothing without an editable record: no table, an inactive or empty table, a record
    // being edited, or no lookup module.
    if (!inspection || !inspection->active() || inspection->isEmpty() || inspection->editing() || !dmLookup)
        return;
    if (DocPath.trimmed().isEmpty()) {
        Dialogs::current().message(TArchiveDocuments::DocumentFolderMissingText());
        return;
    }
    // Taken before any dialog opens, so the merge uses the record shown when the action started.
    const int recNo = int(inspection->recNo());
    QString rekv;
    dmLookup->ConvertAdrKey(Text(*inspection, "VIRID"), true, rekv, false);
    TfrmTsnRapport dialog(inspectionWindow);
    // A stored RefRekv takes precedence over the record's own key; LookupTyped then resolves
    // whatever was put in the field.
    dialog.TilFraRekv()->setText(dmLookup->RefRekv.trimmed().isEmpty() ? rekv : dmLookup->RefRekv);
    dialog.TilFraRekv()->LookupTyped();
    dmLookup->RefArksted = rekv;
    dialog.Overskrift()->setText(dmLookup->RefOverskrift.trimmed().isEmpty() ? QStringLiteral("Tilsynsdokument MHV")
                                                                             : dmLookup->RefOverskrift);
    // Any result other than 1 counts as cancelled.
    if (dialog.exec() != 1) {
        Dialogs::current().information(QStringLiteral("Flettingen ble avbrutt."), QStringLiteral("Avbrutt fletting"));
        return;
    }
    TfrmMailMerge chooser(inspectionWindow);
    chooser.SetTemplateKind(QLatin1Char('H'));
    const int result = chooser.exec();
    inspectionWindow->repaint();
    // A real merge needs the template on disk. OnlyCard passes "#" and no decision template. Any
    // other result does nothing.
    if (result == TfrmMailMerge::Merge) {
        const QString file = LetterTemplates::ExistingFile(chooser.TemplateFile);
        if (file.isEmpty()) {
            Dialogs::current().warning(QStringLiteral("Kunne ikke flette med malen ") + chooser.TemplateFile
                                           + QStringLiteral("\r da den ikke finnes på disken!"),
                                       QStringLiteral("Kan ikke flette..."));
            return;
        }
        MergeReport(inspectionWindow, recNo, file, DecisionTemplate(chooser));
    } else if (result == TfrmMailMerge::OnlyCard) {
        MergeReport(inspectionWindow, recNo, QStringLiteral("#"), QString());
    }
}

void InstallDocumentMerge()
{
    // The card merge is handed over as a plain function pointer; the inspection merge is reached
    // by name through the registry.
    SetArchiveCardMerge(&MergeCard);
    RegisterAreaAction(kInspectionMergeAction, [](QWidget* window) { MergeInspectionDocument(window); });
}
