// TSearchFrame: one row of a list's search panel, for one grid column: the
// column's caption, an operator, and the entry that fits the column - a text,
// a "from" and "to" date, or a year from a list.
#pragma once

#include "uSearchFilter.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class TVlxKalDLG;

namespace zv::db {
class Field;
}

class TSearchFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 388;
    static constexpr int kHeight = 20;

    // `currentYear` fills the year list: fifty years either side.
    explicit TSearchFrame(QWidget* parent = nullptr, int currentYear = 0);

    QLabel* lblCaption = nullptr;
    QComboBox* cboOperator = nullptr;
    QLineEdit* eText = nullptr;
    TVlxKalDLG* eDate = nullptr;
    TVlxKalDLG* eDate2 = nullptr;
    QLabel* lbTilMed = nullptr;
    QComboBox* cbYear = nullptr;

    // Sets the row up for a field: caption, edit mask, and which entry shows.
    void SetupFor(const zv::db::Field& field);
    const QString& FieldName() const { return fieldName_; }
    bool IsDateRow() const { return dateRow_; }
    bool IsYearRow() const { return yearRow_; }
    // False for calculated and lookup columns: they get no visible row.
    bool IsSearchable() const { return searchable_; }

    // What the row holds now. A date that cannot be read is reported in
    // `badDate` (the text as typed) and left out.
    TSearchRow Row(QString* badDate = nullptr) const;
    // Empties the entries and sets the operator back to "=".
    void Clear();

private:
    QString fieldName_;
    bool dateRow_ = false;
    bool yearRow_ = false;
    bool searchable_ = true;
    bool numeric_ = false;
    int width_ = 0;
};
