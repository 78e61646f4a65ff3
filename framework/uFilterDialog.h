// TFilterDialog ("Avansert filter"): builds a filter expression for a table
// from conditions picked from its fields, joined with AND or OR; the
// expression can also be written by hand. Typed values enter as literals.
#pragma once

#include "db/Field.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zv::db {
class DataSet;
}

// One condition: `field` compared with a typed value by its type.
// "" when the value cannot be read for the field's type.
QString FilterDialogCondition(const QString& field, zv::db::FieldType type, const QString& op, const QString& value);

class TFilterDialog : public QDialog {
    Q_OBJECT
public:
    TFilterDialog(const zv::db::DataSet& dataSet, QWidget* parent = nullptr);

    QComboBox* cboField = nullptr;
    QComboBox* cboOperator = nullptr;
    QLineEdit* eValue = nullptr;
    QRadioButton* rbAnd = nullptr;
    QRadioButton* rbOr = nullptr;
    QPushButton* bAdd = nullptr;
    QPlainTextEdit* mExpression = nullptr;

    // Adds the condition of the chosen field, operator and value; false when
    // the value does not fit the field.
    bool AddCondition();
    QString Expression() const;

    // Runs the dialog; the expression, or "" when cancelled.
    static QString Execute(const zv::db::DataSet& dataSet, QWidget* owner);

private:
    QVector<zv::db::FieldType> types_;
};
