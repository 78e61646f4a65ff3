// zv::db::DataSource: the link between one dataset and the controls and grids
// that show it. It passes on the dataset's notices (DataChange, StateChange),
// follows a change of dataset, and puts the dataset into edit state when a
// control is typed into (auto edit).
#pragma once

#include "DataSet.h"

#include <QPointer>

namespace zv::db {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return dataSet_; }
    void setDataSet(DataSet* ds);
    // A disabled source tells its controls nothing and they show no data.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }

    DataSetState state() const;
    // True when the controls may change values now or by auto edit.
    bool canEdit() const;
    // Brings the dataset into edit (or insert) state for a control. A refusal
    // (a handler's Abort, a locked record) gives false; a message the user must
    // see goes to the dialog service and to editFailed.
    bool edit();
    // Writes a control's value into a field; false (with the message shown)
    // when the value or the edit is refused.
    bool write(Field& f, const QVariant& value);

signals:
    void dataChange(zv::db::Field* field);
    void stateChange();
    void dataSetChanged();
    void editFailed(const QString& message);

private:
    void report(const QString& message);

    QPointer<DataSet> dataSet_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

} // namespace zv::db
