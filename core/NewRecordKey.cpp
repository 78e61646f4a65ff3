/*
 * Returns at once for a row not in insert state, so an edited row keeps its key. Otherwise it
 * retries the semaphore until it is taken, throws Abort on the first refusal with Abandon, and
 * with AskAgain throws only when the user answers No. Release ends the module's own hold on return
 * or throw.
 */
#include "NewRecordKey.h"

#include "uDataModuleSemaphor.h"

#include "sys/Dialogs.h"

void AssignNewKey(TdmSemaphor& module, zv::db::TableDataSet& table, const QString& field, const QString& tag,
                  TKeyRefusal refusal)
{
    if (table.state() != zv::db::DataSetState::Insert)
        return;
    while (!module.LockSemaphore(true)) {
        if (refusal == TKeyRefusal::Abandon
            || !zv::sys::Dialogs::current().yesNo(QStringLiteral("Posten er låst av en annen bruker! Prøve på nytt?"),
                                                  QStringLiteral("Lagre")))
            throw zv::db::Abort();
    }
    struct Release {
        TdmSemaphor& m;
        ~Release() { m.LockSemaphore(false); }
    } release{module};
    QString key;
    module.NextKey(table, field, key, true, tag);
    table.field(field).setValue(key);
}
