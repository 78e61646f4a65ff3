// zv::db::Field: one column of a dataset. A field owns no value: it reads and
// writes the active record buffer of its dataset, so the same Field object
// serves the current record, the edit buffer and the rows a grid reads.
//
// Values are typed QVariants: QString (String, Memo), qlonglong (Integer),
// double (Float), QDate (Date; an invalid QDate is the empty date), bool
// (Boolean). A null QVariant is an empty field.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zv::db {

class DataSet;

enum class FieldType { String, Memo, Integer, Float, Date, Boolean };
enum class FieldKind { Data, Calculated, Lookup };

// A lookup field shows `resultField` of the record in `dataSet` whose
// `lookupKeyFields` equal this record's `keyFields` (both lists in step).
struct LookupDefinition {
    DataSet* dataSet = nullptr;
    QStringList keyFields;
    QStringList lookupKeyFields;
    QString resultField;
};

class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet& dataSet() const { return *dataSet_; }
    const QString& name() const { return name_; }
    FieldType type() const { return type_; }
    FieldKind kind() const { return kind_; }
    // Characters of a string field; digits of a number field (0 = free).
    int size() const { return size_; }
    int decimals() const { return decimals_; }
    // Position in the dataset's field list.
    int index() const { return index_; }
    bool isData() const { return kind_ == FieldKind::Data; }
    // Declared by the program (addField and the like), not taken from the source.
    bool persistent() const { return persistent_; }
    bool isNumeric() const { return type_ == FieldType::Integer || type_ == FieldType::Float; }

    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    void setDisplayLabel(const QString& label) { label_ = label; }
    // Width in characters a grid column or a control gives the field.
    int displayWidth() const;
    void setDisplayWidth(int chars) { displayWidth_ = chars; }
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }
    // Edit mask in the original's notation ("99.99.9999", "00.0;1; "); see EditMask.h.
    const QString& editMask() const { return editMask_; }
    void setEditMask(const QString& mask) { editMask_ = mask; }
    bool readOnly() const { return readOnly_ || kind_ != FieldKind::Data; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // Display text given by the program instead of the formatted value.
    using TextHandler = std::function<QString(const Field&)>;
    void setOnGetText(TextHandler h) { getText_ = std::move(h); }
    const LookupDefinition& lookup() const { return lookup_; }

    QVariant value() const;
    // Converts to the field's type; throws DataError on a value the type cannot
    // take. Allowed in edit and insert state (calculated fields while they are
    // being calculated).
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    bool isNull() const;

    QString asString() const;
    void setAsString(const QString& s) { setValue(s); }
    qlonglong asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    bool asBoolean() const;
    // The text a grid or label shows: the program's text handler, else the
    // formatted value (numbers with the field's decimals and a decimal comma,
    // dates as dd.MM.yyyy).
    QString displayText() const;

    // The value converted to this field's type (null stays null). Throws
    // DataError; a text longer than a stored text field throws ValueError:
    // nothing is cut without a word (calculated and lookup fields, which are
    // never stored, are cut to their width).
    QVariant convert(const QVariant& v) const;
    // The text cut to the width of a text field, for a writer that shortens
    // a text on purpose (a title made from a longer text); unchanged for
    // other fields.
    QString fitted(const QString& text) const;
    // The refusal of a text too long for this field, as convert() words it.
    [[noreturn]] void refuseTooLong(const QString& text, int width) const;
    // Formats a value of this field's type the way displayText() does.
    QString format(const QVariant& v) const;

private:
    friend class DataSet;
    Field(DataSet* ds, QString name, FieldType type, FieldKind kind, int size, int decimals)
        : dataSet_(ds), name_(std::move(name)), type_(type), kind_(kind), size_(size),
          decimals_(decimals) {}

    DataSet* dataSet_;
    QString name_;
    FieldType type_;
    FieldKind kind_;
    int size_;
    int decimals_;
    int index_ = -1;
    int source_ = -1;          // the subclass's own column number (data fields)
    bool persistent_ = false;  // declared by the program, not taken from the source
    QString label_;
    int displayWidth_ = 0;
    bool visible_ = true;
    QString editMask_;
    bool readOnly_ = false;
    TextHandler getText_;
    LookupDefinition lookup_;
};

// Text helpers shared by the fields and the binders.
QString formatNumber(double v, int decimals);
// Reads "1234,5", "1234.5", " 12 " as numbers; false when the text is no number.
bool parseNumber(const QString& text, double& out);
// Reads dd.MM.yyyy, d.M.yy, yyyy-MM-dd and ddMMyyyy; an invalid QDate when none fits.
QDate parseDate(const QString& text);
// "J", "T", "Y", "1", "Ja", "True" (any case) read as yes.
bool parseBoolean(const QString& text);

} // namespace zv::db
