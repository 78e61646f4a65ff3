// The language elements (NMKLANG, by LANG+FRATEXT): the reply letter's fixed
// Norwegian texts with their translation for each language letter of the
// series. The list edits its rows in the grid; there is no record window.
#pragma once

#include "core/uDataModule.h"

class TdmBrwLangElements : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwLangElements(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmkLang = nullptr;

protected:
    // A text translated twice for one language: the letter would take either.
    std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code) override;
};
