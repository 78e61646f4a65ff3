// TVxLookUp: an upper-case edit for a code or key of another table (the find
// table). The typed code is looked up at once and its description shown in a
// result label beside or under the edit ("Finnes ikke...." when there is
// none); the button, Alt+Down or Alt+Up opens the find dialog, in which the
// user picks a row whose key becomes the edit's text.
//
// Seeks go through the find table's current order: keys that begin with the
// typed text are found, a tag built on UP gets the folded text, and a fixed
// prefix (a code kind such as "B" in the field "T") is put in front.
#pragma once

#include "VlxEdit.h"

#include "db/TableDataSet.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <functional>

class TfrmLookDlg;

enum class TFindLabelPos { fpRight, fpUnder };

// One order the find dialog offers: the shown name and its tag.
struct LookupTag {
    QString shownName;
    QString tagName;
};

namespace VxLookUp {

// The result label's text for a row: fields joined by "+" (a blank) and "#"
// (a new line), literal text between "<" and ">". `field` gives a field's
// value (trimmed by the caller) or a null string when there is none.
QString EvalFindString(const QString& templ, const std::function<QString(const QString&)>& field);
// The orders of a table whose key expressions name visible fields; with
// `skipPrefix` the first two characters of each expression (the kind field
// and its "+") are left out.
QVector<LookupTag> UsableTags(const zv::db::TableDataSet& table, bool skipPrefix);
// Moves the table to the first row whose key in the current order begins
// with `key` (folded when the order is built on UP); false and no move when
// there is none.
bool SeekPrefix(zv::db::TableDataSet& table, const QString& key);
// A field's value of the current row as text, trimmed; null when the table lacks it.
QString FieldText(const zv::db::DataSet& table, const QString& field);
// A field's value of the current row exactly as the table stores it (the
// leading blanks of a right-aligned id kept): the form a key is written back
// in. Empty when the table lacks the field or has no row.
QString StoredText(const zv::db::DataSet& table, const QString& field);
// The filter that keeps the rows whose `field` equals `value` (quoted so the
// value cannot end the literal).
QString EqualsFilter(const QString& field, const QString& value);

} // namespace VxLookUp

class TVxLookUp : public TVlxComboDLG {
    Q_OBJECT
public:
    explicit TVxLookUp(QWidget* parent = nullptr);
    ~TVxLookUp() override;

    // ---- published properties
    QPointer<zv::db::TableDataSet> FindTable;
    QString FindResultKey;
    QString FindEvalString;
    QString FindPrefix;
    QString FindPrefixField;
    QString FindStartIndex;
    // The find dialog's caption says it seeks this ("": the table or code
    // kind says it).
    QString FindCaption;
    bool FindVIRID = false;
    bool FindWrap = false;
    bool FindGlyph = true;
    TFindLabelPos FindLabelPos = TFindLabelPos::fpRight;
    QString LookupQuery;
    bool ExtraBtnShow = true;
    QString ExtraBtnCaption = QStringLiteral("Rediger");
    bool ExtraBtnGlyph = true;
    std::function<void()> OnExtraBtnClick;
    QString InplaceField;
    QColor InplaceColor;          // invalid: the window colour
    bool InplaceReadOnly = true;
    QStringList LabelData;
    // The result label acts as a link (hand cursor, underline under the mouse).
    bool LabelLink = false;
    std::function<void()> OnLabelClick;
    QPointer<QLineEdit> LinkedEdit;

    // ---- results
    int DialogResult = 0;      // 1 after OK
    // The chosen row's key exactly as stored (see StoredText).
    QString ResultKey;
    QString Virid;             // the found row's VIRID, as stored

    // The inplace edit over the control: shows or takes another field of the
    // found row. Created on first use.
    bool InplaceShow() const { return inplace_ && inplaceShown_; }
    void SetInplaceShow(bool on);
    QLineEdit* Inplace() const { return inplace_; }

    // The result label (created on first need on the parent).
    QLabel* FindLabel();
    // What the label says (a look-up held for later is made first).
    QString LabelText() const;

    void OpenDialog() override;
    // The typed-key look-up: fills the result label from the find table.
    // While a TLookUpsTogether is open, a look-up in a table the server
    // holds is left to it.
    void LookupTyped();
    // For TLookUpsTogether: the order the look-up's first seek puts the find
    // table in, and the keys of that seek asked ahead (prefetchKeys) there.
    QString AskOrder() const;
    void AskAhead();
    // Runs the find dialog; test hook: answers it instead of showing it.
    std::function<int(TfrmLookDlg&)> RunDialog;

protected:
    // Del empties the text (and, bound, the field), as a user clears a code.
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    // The name label stands beside the edit only while the edit is shown: a
    // lookup kept hidden draws nothing over its parent.
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Data-aware twin hooks.
    virtual QString NotFoundText() const { return QStringLiteral("Finnes ikke...."); }
    virtual QString NormalisedKey(const QString& key) const { return key; }
    virtual bool CanOpenDialog() const { return !isReadOnly(); }
    bool WantsGlyph() const override { return FindGlyph; }
    QString GlyphName() const override { return QStringLiteral("LKUPBTN"); }
    virtual bool UsesFindDialog() const { return true; }
    // The filters of the find table while the dialog runs.
    virtual QStringList DialogQueries() const;
    // Writes the chosen row's key into the edit (and the field).
    virtual void TakeResult(const QString& key);
    virtual bool Seek(const QString& key);
    // Puts the find table in the order of the result key and seeks `key`
    // there: the seek of the typed-key look-up.
    bool SeekTyped(const QString& key);
    // The order SeekTyped seeks in.
    QString TypedOrder() const;
    // The first seek of the typed-key look-up of `looked`, which AskAhead
    // runs with the find table's seeks noted instead of made.
    virtual void FirstSeek(const QString& looked) { SeekTyped(looked); }
    // Puts the find table on the row whose name the result label shows for
    // `text`; false when there is none.
    virtual bool SeekShown(const QString& shown) { return SeekTyped(shown); }
    // Whether the typed-key look-up may put the found row's field into the
    // inplace edit (not while the user types there).
    virtual bool ShowsInplaceResult() const { return true; }
    // The text the typed-key look-up names: the edit's.
    virtual QString LookedUpText() const { return text(); }
    void RunFindDialog();
    // Text put before the inplace edit's text and the dialog's search text.
    virtual QString InplaceSearchPrefix() const { return QString(); }
    // Whether the tags' key expressions begin with a kind field to be left out.
    virtual bool SkipsTagPrefix() const { return !FindPrefix.isEmpty() && !FindPrefixField.isEmpty(); }
    virtual QLineEdit* CreateInplace();
    // The dialog's search text taken from the result label (its first line).
    virtual QString StartSearchText(const QString& label) const { return label.section(QLatin1Char('\n'), 0, 0); }
    bool UsesInplace() const { return InplaceShow() && !InplaceField.isEmpty(); }
    void placeInplace();
    bool eventFilter(QObject* watched, QEvent* e) override;
    void placeLabel();
    bool suppress_ = false;

private:
    void onTextChanged(const QString& text);
    QPointer<QLabel> label_;
    QPointer<QLineEdit> inplace_;
    bool inplaceShown_ = false;
};
