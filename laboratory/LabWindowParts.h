// Parts the laboratory's windows share: a control row of fixed width, a
// combo of the laboratory lookups bound to a field that holds a record id,
// the lookup edit of a user by record id, and the decimal comma typed into
// an answer or a result stored as a point.
#pragma once

#include "core/uGlobals.h"

#include <QString>

#include <array>
#include <functional>
#include <span>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDBVlxComboBox;
class QWidget;
class TVlxComboBox;
class TVxDbLookUp;

namespace zv::db {
class DataSource;
class MemDataSet;
}

// A line edit bound to `field`.
QLineEdit* BoundEdit(zv::db::DataSource* source, const char* name, const QString& field);

// A group box titled `title` holding a memo bound to `field`.
QWidget* MemoGroup(zv::db::DataSource* source, const QString& title, const QString& field, QPlainTextEdit*& memo);

// A control that keeps its own width, the rest of the row left empty.
QWidget* FixedWidthRow(QWidget* control, int width);

// A combo bound to `field` listing the rows of `codes` (a dataset of the
// laboratory lookups) by `text` and storing their `tabid`, right-aligned as
// every record id is.
TVlxComboBox* LookupCombo(zv::db::DataSource* source, const char* name, const QString& field,
                            zv::db::MemDataSet* codes, const std::function<QString(const zv::db::MemDataSet&)>& text);

// A lookup edit on `field`, which holds the record id (TABID) of a user
// record, in a row of its own under `parent`: it shows the user's code, and
// the user's name beside it.
TVxDbLookUp* UserIdLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field);

// The five assessments of a sample and the decision box, bound to the sample
// through `source`, as rows of `form`; the combos in field order.
struct TAssessmentControls {
    std::array<TDBVlxComboBox*, 5> Combos{};
    QCheckBox* Decision = nullptr;
};
TAssessmentControls AddAssessmentRows(QFormLayout* form, zv::db::DataSource* source);

// A lookup edit on `field`, which holds a user's code (kind "I"), showing the
// user's name beside it; made under `parent` before it is bound.
TVxDbLookUp* UserCodeLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field);

// A page showing a laboratory's own view of a record (a text with line
// breaks), and its label.
QWidget* OriginalDataPage(QLabel*& text);

// A data-aware combo bound to `field` offering the (code, text) pairs in
// their order: the text is shown, the code stored.
TDBVlxComboBox* PairCombo(zv::db::DataSource* source, const char* name, const QString& field,
                          std::span<const TCodePair> pairs);

// A lookup edit on `field`, which holds an addressee's code (REKV), made
// under `parent` before it is bound: the addressee's name and address show
// beside it, and "Rediger" and a click on the name open the addressee.
TVxDbLookUp* AddresseeCodeLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field);

// A lookup edit on `field`, which holds a code of the code table of kind
// `kind`, showing its text (an analysis, kind "E", its text and unit); its
// button edits the code table named `lookupName`.
TVxDbLookUp* CodeTableLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field,
                             const QString& kind, const QString& lookupName);

// A "," typed into `edit` becomes a "." at once, in the edit and its field.
void StoreDecimalCommaAsPoint(QLineEdit* edit);
