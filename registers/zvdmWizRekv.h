// TdmWizRekv: what the code wizard reads: the addressee codes (NMKADR by
// REKV) and the code table's groups and places (NMK50).
#pragma once

#include "core/uDataModule.h"

#include <optional>

class TdmWizRekv : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmWizRekv(QObject* owner = nullptr);

    bool CodeExists(const QString& code);
    // The highest code in use; with a prefix, the highest that begins with it.
    std::optional<QString> LastCode(const QString& prefix = {});
    // The places of the county: (characters 3-4, "NN - text").
    QList<std::pair<QString, QString>> Places(const QString& county);

private:
    zv::db::TableDataSet* tAdr_ = nullptr;
    zv::db::TableDataSet* tKoder_ = nullptr;
};
