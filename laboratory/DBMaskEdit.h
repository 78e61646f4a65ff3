// TDBMaskEdit: the edit of an answer of a series sample, bound to its SV
// field and typed under the number format of the answer's analysis code
// (TSeriesAnswerFormat): a key that would not fit the format is refused, a
// "," is taken as ".", and what is typed is stored in the field at once, in
// its stored form (the data set is put into edit state first). The field's
// answer is shown without its blanks, ready to be typed on; the format
// stands in the empty edit as a hint.
#pragma once

#include "SeriesAnswerFormat.h"

#include <QLineEdit>
#include <QPointer>

namespace zv::db {
class DataSource;
class FieldBinder;
}

class TDBMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBMaskEdit(QWidget* parent = nullptr);

    // The field the edit shows and writes.
    void Bind(zv::db::DataSource* source, const QString& dataField);
    QString DataField() const { return dataField_; }
    // The number format of the answer ("" for free text up to five characters).
    void SetFormat(const QString& numberFormat);
    const QString& Format() const { return format_; }
    const TSeriesAnswerFormat& AnswerFormat() const { return answerFormat_; }

    void SetReadOnly(bool on);
    // The fixed characters of the format are stored with the answer; they
    // always are, as the answers of series samples keep them.
    bool SaveLiteral = true;

private:
    QString dataField_;
    QString format_;
    TSeriesAnswerFormat answerFormat_{QString()};
    QPointer<zv::db::FieldBinder> binder_;
};
