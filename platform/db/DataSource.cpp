/*
 * Relays one dataset's data and state notices to the controls bound to it, gated by the enabled
 * flag, and puts the dataset into edit state for them. setDataSet rewires the connections and
 * announces the change. edit and write turn the dataset's exceptions into a boolean result, and
 * report sends each user-facing message to editFailed listeners and to the dialog service.
 */
#include "DataSource.h"

#include "sys/Dialogs.h"

namespace zv::db {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

void DataSource::setDataSet(DataSet* ds)
{
    if (dataSet_ == ds) return;
    // Drops every connection from the old dataset to this source, including the lambdas below, so
    // a replaced dataset no longer reaches these signals.
    if (dataSet_) disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = ds;
    if (ds) {
        connect(ds, &DataSet::dataChanged, this, [this](Field* f) {
            if (enabled_) emit dataChange(f);
        });
        connect(ds, &DataSet::stateChanged, this, [this] {
            if (enabled_) emit stateChange();
        });
        // On destruction the QPointer becomes null, so listeners are told to refresh against no
        // dataset; these emits are not gated by enabled_.
        connect(ds, &QObject::destroyed, this, [this] {
            emit dataSetChanged();
            emit stateChange();
            emit dataChange(nullptr);
        });
    }
    // Emitted even for a null ds, so controls re-read state and clear their values.
    emit dataSetChanged();
    emit stateChange();
    emit dataChange(nullptr);
}

void DataSource::setEnabled(bool on)
{
    if (enabled_ == on) return;
    enabled_ = on;
    emit stateChange();
    emit dataChange(nullptr);
}

DataSetState DataSource::state() const
{
    return dataSet_ && enabled_ ? dataSet_->state() : DataSetState::Inactive;
}

bool DataSource::canEdit() const
{
    if (!dataSet_ || !enabled_ || !dataSet_->active() || !dataSet_->canModify()) return false;
    return autoEdit_ || dataSet_->editing();
}

void DataSource::report(const QString& message)
{
    emit editFailed(message);
    sys::Dialogs::current().warning(message);
}

bool DataSource::edit()
{
    if (!canEdit()) return false;
    // Already editing or inserting: the dataset is not asked again.
    if (dataSet_->editing()) return true;
    try {
        dataSet_->edit();
    } catch (const Abort&) {
        return false;
    } catch (const DataError& e) {
        report(e.message());
        return false;
    } catch (const xb::Error& e) {
        report(QString::fromStdString(e.what()));
        return false;
    }
    // The result is the dataset's state after the call, not merely the absence of an exception.
    return dataSet_->editing();
}

bool DataSource::write(Field& f, const QVariant& value)
{
    // Unlike edit, only Abort and DataError are caught here; any other exception from setValue
    // reaches the caller.
    if (!edit()) return false;
    try {
        f.setValue(value);
    } catch (const Abort&) {
        return false;
    } catch (const DataError& e) {
        report(e.message());
        return false;
    }
    return true;
}

} // namespace zv::db
