// The rules of letter templates, without windows or tables.
//
// A template is a file "brev<code>[n].DOT" in the document folder (the "n"
// marks the nynorsk version), registered as a code-table record of kind "N"
// whose two-character code names its area by its first letter: "U" archive
// letters, "H" environmental-health inspection documents, "S" orders,
// decisions and advance notices, "N" a third group. An archive template
// chosen for an archive card is named by the code's second character alone
// (U3 gives brev3.DOT); every other template by its whole code (H1 gives
// brevH1.DOT). File names are found on disk without regard to letter case.
//
// The template editor's lists of merge fields, its test values and its
// checks of a template record are here too.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace LetterTemplates {

// The template file of the record with code `kode`, chosen with template
// kind `kind` ('A' archive card, 'H' inspection, 'B' the third group);
// empty when the code is empty.
QString TemplatePath(const QString& docPath, const QString& kode, QChar kind, bool nynorsk);
// The same, taken as the file on disk spells it when it exists there.
QString ExistingFile(const QString& path);
// The bokmål template a nynorsk path belongs to ("brev3n.DOT" -> "brev3.DOT").
QString BokmalPath(const QString& nynorskPath);
// The decision template that belongs to an inspection template
// ("brevH1.DOT" -> "brevS1.DOT").
QString DecisionTemplatePath(const QString& inspectionTemplate);

// The first letter of the codes the chooser lists for a kind: 'B' "N", 'H'
// "H", any other "U".
QString CodeLetterForKind(QChar kind);

// ---- the template editor

// "Bruk ved:" choices in their order and the code letter each requires.
struct Use {
    QString caption;
    QString letter;
};
const QVector<Use>& Uses();
// Whether `kode` fits the use (by index in Uses()).
bool CodeFitsUse(int use, const QString& kode);
// The message of a code that does not fit.
QString CodeRuleText();
// The template file the editor opens for a record: like the chooser's, by
// the second character for "U" codes and the whole code otherwise; empty
// for a code shorter than two characters.
QString EditorTemplatePath(const QString& docPath, const QString& kode);
// What the editor's "Malfilen heter:" shows for a code: the name of that
// file, or "..." while the code is not two characters long.
QString EditorFileLabel(const QString& kode);

// A group of the editor's merge-field lists.
struct FieldGroup {
    QString caption;
    int tag;
    QStringList items;   // "01_Navn", "Dato1", or a blank separator
};
const QVector<FieldGroup>& FieldGroups();
// The merge field an item inserts: the part before "_" without a leading
// "0" ("01_Navn" -> "1"), or the whole trimmed item ("Dato1").
QString FieldName(const QString& item);
// The description typed after the field as help text ("Navn"); empty for a
// bare name.
QString FieldDescription(const QString& item);

// A merge field as rich text (RTF), the way word processors paste one: the
// field `name`, followed, when `helpText` is on, by `description` in blue
// hidden type, then a blank.
QByteArray FieldAsRtf(const QString& name, const QString& description, bool helpText);

// The test merge's columns and its one row of test values for `now`.
QStringList TestColumns();
QStringList TestValues(const QDateTime& now);

} // namespace LetterTemplates
