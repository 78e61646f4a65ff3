// TMailMerge: merges a table of values into a letter template and saves the
// merged letters as one document. The caller names the columns, adds rows
// of values, names the template and runs the merge; the component writes the
// rows as an HTML table into a temporary data file, merges the template with
// that data file as its data source (TextMerge.h), saves the result under
// the given name and opens it on the desktop.
//
// Callers: SetColumns(), NewRecord() and SetValue() per row,
// SetDocumentFile(), then RunMerge(). Every failure throws EMailMergeError
// with a text for the user; the temporary data file is removed whatever
// happens.
#pragma once

#include "office/TextDocument.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <stdexcept>

// The question asked before a merged document with merge fields that no
// value filled is saved; it names the fields.
QString UnfilledFieldsQuestion(const QStringList& fields);
QString UnfilledFieldsCaption();

class EMailMergeError : public std::runtime_error {
public:
    explicit EMailMergeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class TMailMerge : public QObject {
    Q_OBJECT
public:
    explicit TMailMerge(QObject* owner = nullptr);
    ~TMailMerge() override;

    // The column names joined by ";".
    QString Columns() const;
    // Appends the names of `text` split at ";" (each trimmed; an empty piece
    // after the last ";" adds nothing). Existing columns stay.
    void SetColumns(const QString& text);

    // Removes rows and columns; the status becomes "Idle".
    void Clear();
    // A new row with an empty value per column, made current. Throws
    // "There are no columns defined." without columns.
    void NewRecord();
    // Stores a value in the current row's column of that name (any case).
    void SetValue(const QString& column, const QString& value);
    int ColumnIndex(const QString& column) const;
    // The template; it must be a full path of an existing file.
    void SetDocumentFile(const QString& fileName);
    const QString& DocumentFile() const { return documentFile_; }
    int RowCount() const { return int(rows_.size()); }

    const QString& Status() const { return status_; }
    void SetStatus(const QString& text);
    bool HasLineBreaks() const { return hasLineBreaks_; }
    int MergeMethod = 0;   // 0: through the HTML table, the only way there is
    // The temporary folder of the last run (with a trailing separator).
    const QString& TempPath() const { return tempPath_; }

    // The data file's text, in the order its lines are written.
    QStringList HtmlLines() const;
    // "&" "<" ">" and '"' as entities, then line breaks as "<br>".
    static QString HtmlEscape(const QString& text);

    // Merges the rows into the template and saves the result as
    // `outputFile` (an existing one is replaced unless it is open
    // elsewhere), then opens it on the desktop. `keepTemplate`: the data file
    // gets a name of its own, so a template kept open can be merged again.
    // A template field no column fills is named to the user, who is asked
    // before the document is saved; false when the answer was not to save.
    bool RunMerge(bool keepTemplate, const QString& outputFile);
    // The template's fields the last run could not fill.
    const QStringList& UnfilledFields() const { return unfilled_; }
    // The merged document of the last run.
    const std::optional<zv::office::TextDocument>& MergedDoc() const { return mergedDoc_; }

signals:
    // After every change of Status().
    void StatusMessage();

private:
    QString WriteDataFile(bool keepTemplate);
    void ReplaceOutput(const QString& outputFile);

    QStringList columns_;
    QVector<QStringList> rows_;
    int current_ = -1;
    QString documentFile_;
    QString status_;
    bool hasLineBreaks_ = false;
    QString tempPath_;
    std::optional<zv::office::TextDocument> mergedDoc_;
    QStringList unfilled_;
};
