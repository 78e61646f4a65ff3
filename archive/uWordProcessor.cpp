/*
 * Merges through the program's own word processor. TWordProcessor resolves a template and opens it
 * as an in-memory TextDocument, tracking connected_, attached_ and docOpen_. TMergeClass collects
 * rows of TMergeItems into a merge table file, merges it with the template and saves the result to
 * NewDoc. The caller runs OpenDocument, then Merge: rows come from DataSet or from OnStartMerge,
 * the first row's names become the header, unfilled fields may stop the save, and AfterMerge edits
 * the result before it is written. Merge then detaches the template, so each merge needs
 * OpenDocument again.
 */
#include "uWordProcessor.h"

#include "office/OfficeError.h"
#include "office/TextMerge.h"
#include "office/WordProcessor.h"

#include "LetterTemplates.h"
#include "MailMerge.h"
#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "db/DataSet.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

using zv::office::OfficeError;
using zv::office::TextDocument;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

// ---------------------------------------------------------------- items

void TMergeItem::SetField(const QString& name, const QString& value)
{
    // For example, SetField("F01", " x ") gives Name " F01" and Value "x"; the data file's header
    // uses these names.
    Name = QLatin1Char(' ') + name;
    Value = value.trimmed();
}

TMergeItem& TMergeItems::AddItem()
{
    items_.emplace_back();
    return items_.back();
}

// ---------------------------------------------------------------- TWordProcessor

TWordProcessor::TWordProcessor(QObject* owner) : QObject(owner)
{
    // Looked up only while ClassString is still empty.
    if (ClassString.isEmpty())
        ClassString = FindClassString();
}

QString TWordProcessor::FindClassString()
{
    // The word processor is part of the program: it is always there.
    WordVersion = 9;
    return OwnClassString();
}

bool TWordProcessor::Connect()
{
    if (ClassString.isEmpty()) {
        connected_ = false;
        Dialogs::current().message(QStringLiteral("Ingen registrert klassestreng for tekstbehandler!"));
        return false;
    }
    // Only the program's own class string or "Word.Basic" is accepted; any other string gives a
    // message and then throws.
    if (ClassString != OwnClassString() && ClassString != QLatin1String("Word.Basic")) {
        connected_ = false;
        const QString code = QStringLiteral("-2147221005");
        Dialogs::current().message(QStringLiteral("Det er ikke støtte for din tekstbehandler (feilkode %1)").arg(code));
        throw OfficeError(QStringLiteral("OleSysFeil Ugyldig klassestreng %1 (feilkode %2)").arg(ClassString, code));
    }
    // ActiveDocument needs attached_ as well as an open document.
    attached_ = true;
    connected_ = true;
    return true;
}

void TWordProcessor::SetConnected(bool on)
{
    // Asking for the state it already has does nothing.
    if (on == connected_)
        return;
    if (on)
        connected_ = Connect();
    else
        Disconnect();
}

void TWordProcessor::SetDocOpen(bool on)
{
    if (on == docOpen_)
        return;
    if (on) {
        OpenDoc();
        // attached_ is set only by Connect, so a document opened without it is shut again.
        if (!attached_) {
            docOpen_ = false;
            Disconnect();
        }
    } else {
        Disconnect();
    }
}

void TWordProcessor::OpenDocument(const QString& fileName, int showCommand)
{
    DocName = fileName;
    // Empty means the file was not found; no document is opened and ActiveDocument stays null.
    const QString onDisk = LetterTemplates::ExistingFile(fileName);
    if (onDisk.isEmpty()) {
        Dialogs::current().message(DocName + QStringLiteral(" finnes ikke!"));
        connected_ = false;
        return;
    }
    // The resolved file replaces the name that was asked for.
    DocName = onDisk;
    if (Connect()) {
        OpenDoc();
        ShowDocWindow(showCommand);
    }
}

void TWordProcessor::OpenDoc()
{
    if (DocName.isEmpty()) {
        docOpen_ = false;
        Dialogs::current().message(QStringLiteral("Du må sette inn dokumentnavn først!"));
        return;
    }
    // Set before opening and reset if the open throws.
    docOpen_ = true;
    try {
        active_ = TextDocument::open(DocName);
    } catch (const OfficeError& e) {
        active_.reset();
        docOpen_ = false;
        Dialogs::current().message(e.message());
    }
}

void TWordProcessor::ShowDocWindow(int showCommand)
{
    // Show command 0, or no open document, means no edit window.
    if (showCommand == 0 || !docOpen_)
        return;
    zv::office::doOrTell([&] { zv::office::WordProcessor::current().edit(DocName); });
}

void TWordProcessor::ShowApp()
{
    if (!connected_ || !docOpen_)
        return;
    try {
        zv::office::WordProcessor::current().edit(DocName);
    } catch (const OfficeError& e) {
        Dialogs::current().message(QStringLiteral("Kunne ikke aktivere tektbehandleren!\r") + e.message());
    }
}

void TWordProcessor::Disconnect()
{
    // Does nothing when not connected; otherwise it drops the document and all three flags.
    if (!connected_)
        return;
    attached_ = false;
    active_.reset();
    docOpen_ = false;
    connected_ = false;
}

void TWordProcessor::PrintDoc()
{
    if (DocName.isEmpty() || !docOpen_) {
        Dialogs::current().message(QStringLiteral("Du må sette inn dokumentnavn og åpne dokumentet først!"));
        return;
    }
    // Progress is reported only when printing did not fail.
    if (!zv::office::doOrTell([&] { zv::office::WordProcessor::current().print(DocName); }))
        return;
    Progress(0, QStringLiteral("Skriver ut ") + DocName);
}

void TWordProcessor::RunStartMacro()
{
    if (!connected_)
        Dialogs::current().message(QStringLiteral("Du må være tilkoblet til objektet!"));
}

TextDocument* TWordProcessor::ActiveDocument()
{
    return attached_ && active_ ? &*active_ : nullptr;
}

void TWordProcessor::Progress(int percent, const QString& message)
{
    if (OnProgress)
        OnProgress(percent, message);
}

// ---------------------------------------------------------------- TMergeClass

TMergeClass::TMergeClass(QObject* owner) : TWordProcessor(owner) {}

bool TMergeClass::Merge()
{
    // Cleared first so UnfilledFields describes this call, even when it returns early.
    unfilled_.clear();
    if (!connected_)
        return false;
    MainDoc = ActiveDocument();
    // A data set with records takes the place of TotalRowCount and OnStartMerge.
    if (DataSet && DataSet->active() && DataSet->recordCount() > 0) {
        MergeDataSet(DataSet);
    } else {
        // Each row is rebuilt from empty by the callback. A TotalRowCount of 0 adds no rows and
        // leads to the "no data" message.
        for (int row = 0; row < TotalRowCount; ++row) {
            Items.Clear();
            if (OnStartMerge)
                OnStartMerge(MainDoc, Items);
            AddDataRow(Items);
        }
    }
    bool made = false;
    // Items holds the last row built; an empty last row counts as no data.
    if (Items.Count() == 0 || !MainDoc) {
        Dialogs::current().message(QStringLiteral("Det er ingen data å flette. Avbryter!"));
    } else if (DataDocReady && WriteDataDoc()) {
        try {
            Progress(0, QStringLiteral("Fletter..."));
            zv::office::MergeResult merged =
                zv::office::mergeRows(*MainDoc, zv::office::readMergeTableDocument(DataFileName));
            result_ = std::move(merged.document);
            unfilled_ = merged.missingFields;
            Progress(0, QString());
            made = true;
        } catch (const OfficeError& e) {
            Dialogs::current().message(QStringLiteral("Feil i StartMerge: ") + e.message());
        }
    }
    // The data file is removed whether or not the merge worked.
    if (!DataFileName.isEmpty())
        QFile::remove(DataFileName);
    DataDocReady = false;
    // With unfilled fields the user is asked; the default answer No leaves the document unsaved.
    if (made && !NewDoc.isEmpty() && !unfilled_.isEmpty())
        made = Dialogs::current().yesNo(UnfilledFieldsQuestion(unfilled_), UnfilledFieldsCaption(), DialogButton::No);
    if (made && !NewDoc.isEmpty())
        made = SaveResult();
    // The template is closed unsaved; the next OpenDocument attaches again.
    MainDoc = nullptr;
    attached_ = false;
    active_.reset();
    docOpen_ = false;
    return made;
}

bool TMergeClass::SaveResult()
{
    // A document of the document area goes there only while it can be
    // reached; its folder is never started elsewhere.
    if (QString refused; !MakeFolderOf(DocPath, NewDoc, refused)) {
        Dialogs::current().message(refused);
        return false;
    }
    try {
        if (AfterMerge)
            AfterMerge(*result_);
        // Without ReplaceNewDoc the save may only create a file that does not exist yet.
        result_->save(NewDoc, ReplaceNewDoc ? TextDocument::SaveMode::Replace : TextDocument::SaveMode::NewFileOnly);
    } catch (const OfficeError& e) {
        Dialogs::current().message(e.message());
        return false;
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TMergeClass::AddDataRow(TMergeItems& items)
{
    // A row with no items adds nothing to the data file.
    if (items.Count() == 0)
        return;
    // The first row creates the data file and fixes the header from its names.
    if (!DataDocReady && !CreateDataDoc())
        return;
    // The row has one cell per header name; items past the header are dropped.
    QStringList row(header_.size());
    for (int i = 0; i < items.Count(); ++i) {
        TMergeItem& item = items.GetItem(i);
        // Percent per item: with 4 items, 25, 50, 75 and 100.
        Progress(qRound((i * 100.0 + 100.0) / items.Count()), QStringLiteral("Lager flettefil.."));
        if (OnMerge) {
            try {
                OnMerge(MainDoc, item);
            } catch (...) {
                // An item whose OnMerge throws is written as "?".
                item.Value = QStringLiteral("?");
            }
        }
        if (i < row.size())
            row[i] += item.Value;
    }
    rows_.append(row);
    // Counts from 2, as set by CreateDataDoc.
    ++RowIndex;
}

bool TMergeClass::CreateDataDoc()
{
    // A name of this process's own, in the user's own temporary folder: the
    // rows are the office's addressees.
    const QString folder = zv::sys::Folders::privateTempFolder();
    if (folder.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Kunne ikke lage en midlertidig mappe for flettedataene i ")
                                   + zv::sys::Folders::tempFolder());
        return false;
    }
    // For example "Merg<pid>-<0..999>.DOC" in the private folder.
    DataFileName = QDir(folder)
                       .filePath(QStringLiteral("Merg%1-%2.DOC").arg(::getpid()).arg(QRandomGenerator::global()->bounded(1000)));
    RowIndex = 2;
    header_.clear();
    rows_.clear();
    for (int i = 0; i < Items.Count(); ++i)
        header_ << Items.GetItem(i).Name;
    DataDocReady = true;
    return true;
}

bool TMergeClass::WriteDataDoc()
{
    try {
        // The header and rows are written, then the file is made private.
        zv::office::writeMergeTableDocument({header_, rows_}, DataFileName);
        zv::sys::Folders::makePrivate(DataFileName);
    } catch (const OfficeError& e) {
        DataDocReady = false;
        Dialogs::current().message(e.message() + QStringLiteral("\rKunne ikke lage ") + DataFileName
                                   + QStringLiteral(" med ") + QFileInfo(DocName).fileName());
        return false;
    }
    return true;
}

void TMergeClass::MergeDataSet(zv::db::DataSet* table)
{
    DataSet = table;
    TextDocument* doc = ActiveDocument();
    // An inactive or empty data set adds no rows.
    if (!table || !table->active() || table->isEmpty())
        return;
    table->first();
    TotalRowCount = table->recordCount();
    const auto* file = qobject_cast<zv::db::TableDataSet*>(table);
    const QString tableName = file ? file->tableName() : table->name();
    int number = 0;
    while (!table->eof()) {
        Items.Clear();
        ++number;
        Progress(qRound(number * 100.0 / qMax(1, TotalRowCount)), QStringLiteral("Leser data fra ") + tableName
                                                                       + QStringLiteral(".."));
        try {
            int visible = 0;
            for (int i = 0; i < table->fieldCount(); ++i) {
                zv::db::Field* f = table->fieldAt(i);
                // Hidden fields are skipped, and names follow the visible count. For example,
                // fields A (visible), B (hidden) and C (visible) give F01 and F02.
                if (!f->visible())
                    continue;
                ++visible;
                TMergeItem& item = Items.AddItem();
                item.SetField(QStringLiteral("F%1").arg(visible, 2, 10, QLatin1Char('0')), f->asString());
                if (OnMerge)
                    OnMerge(doc, item);
            }
        } catch (const std::exception& e) {
            // The loop ends here: the same record is never tried again.
            Dialogs::current().message(QStringLiteral("Feil ved datasettet: ") + QString::fromUtf8(e.what()));
            // The rows gathered before this record are kept; the failing record is not added.
            break;
        }
        AddDataRow(Items);
        table->next();
    }
}
