// The word-processor driver of the merges: TWordProcessor opens, shows,
// prints and releases a document; TMergeClass, its descendant, merges the
// open letter template with rows of merge values that its owner supplies
// (OnStartMerge) or that a table's records give (MergeDataSet), and saves
// the merged result.
//
// The word processor is the program's own (office/TextDocument.h,
// office/WordProcessor.h): "connecting" attaches the driver to it, opening
// reads the document into memory, the merge and every change to the merged
// document (AfterMerge) are done there, and the desktop's program shows,
// LibreOffice prints. The data rows of a merge are gathered row by row and
// written into a data document in the temporary folder (row 1 the item
// names), which the merge reads as its data source and deletes afterwards.
//
// Calling order of a merge: set NewDoc, OpenDocument(template, 0), Merge().
// Merge() returns false when no merged document was saved: every failure
// has been told to the user; nothing after a failed step is done.
#pragma once

#include "office/TextDocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zv::db {
class DataSet;
}

// One merge value; the name is stored with a blank in front (" 7").
struct TMergeItem {
    QString Name;
    QString Value;
    // Name := " " + name, Value := value without leading and trailing blanks.
    void SetField(const QString& name, const QString& value);
};

class TMergeItems {
public:
    TMergeItem& AddItem();
    TMergeItem& GetItem(int index) { return items_[size_t(index)]; }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<TMergeItem> items_;
};

class TWordProcessor : public QObject {
    Q_OBJECT
public:
    explicit TWordProcessor(QObject* owner = nullptr);

    // The program's own word processor answers to this class name.
    static QString OwnClassString() { return QStringLiteral("Word.Application"); }

    bool Connected() const { return connected_; }
    void SetConnected(bool on);
    bool DocOpen() const { return docOpen_; }
    void SetDocOpen(bool on);
    QString DocName;
    QString ClassString;
    int WordVersion = 8;
    std::function<void(int percent, const QString& message)> OnProgress;

    virtual bool Connect();
    virtual QString FindClassString();
    virtual void OpenDoc();
    // No macro is run: a document's macros are never started by this program.
    virtual void RunStartMacro();
    virtual void PrintDoc();
    virtual void ShowApp();
    virtual void Disconnect();

    // Opens the document (full path): 0 keeps it hidden, any other show
    // command shows it on the desktop.
    void OpenDocument(const QString& fileName, int showCommand);
    void ShowDocWindow(int showCommand);
    // The document open in the word processor; nullptr when none is.
    zv::office::TextDocument* ActiveDocument();

protected:
    void Progress(int percent, const QString& message);

    bool connected_ = false;
    bool docOpen_ = false;
    // The attached word processor's open document ("App" detached: none).
    bool attached_ = false;
    std::optional<zv::office::TextDocument> active_;
};

class TMergeClass : public TWordProcessor {
    Q_OBJECT
public:
    explicit TMergeClass(QObject* owner = nullptr);

    // Called for each merge value before it is written; may change it. An
    // exception makes the value "?".
    std::function<void(zv::office::TextDocument* activeDoc, TMergeItem& item)> OnMerge;
    // Fills the merge values of one data row.
    std::function<void(zv::office::TextDocument* activeDoc, TMergeItems& items)> OnStartMerge;
    // Called with the merged document before it is saved.
    std::function<void(zv::office::TextDocument& merged)> AfterMerge;
    // Where the merged document is saved; empty: not saved.
    QString NewDoc;
    // Whether an existing NewDoc may be replaced (never when it is open elsewhere).
    bool ReplaceNewDoc = false;
    zv::db::DataSet* DataSet = nullptr;
    int TotalRowCount = 1;
    TMergeItems Items;

    zv::office::TextDocument* MainDoc = nullptr;
    QString DataFileName;
    int RowIndex = 2;
    bool DataDocReady = false;

    // Merges the open document; true when the merged document was made (and
    // saved, when NewDoc is set).
    bool Merge();
    virtual void MergeDataSet(zv::db::DataSet* table);
    // The merged document of the last merge.
    const std::optional<zv::office::TextDocument>& Result() const { return result_; }
    // The template's merge fields the last merge could not fill. A merged
    // document with such fields is saved only when the user, told which
    // they are, says so.
    const QStringList& UnfilledFields() const { return unfilled_; }

private:
    void AddDataRow(TMergeItems& items);
    bool CreateDataDoc();
    bool WriteDataDoc();
    bool SaveResult();

    QStringList header_;
    QVector<QStringList> rows_;
    std::optional<zv::office::TextDocument> result_;
    QStringList unfilled_;
};
