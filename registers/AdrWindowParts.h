// Controls the record windows of an addressee's details share: the lookup
// of an addressee by its code and a combo of a constant code list.
#pragma once

#include "core/uGlobals.h"

#include <QString>

#include <span>

class TDBVlxComboBox;
class TVxDbLookUp;

namespace zv::db {
class DataSource;
}

// A lookup edit on `field` for an addressee's code REKV, showing `shown`
// (fields of the addressee joined by "#"), the find dialog by name first.
TVxDbLookUp* AddresseeLookUp(zv::db::DataSource* source, const char* name, const QString& field,
                             const QString& shown = QStringLiteral("NAVN#NAVN2"));

// A combo on `field` offering the texts of `pairs` and storing their codes.
TDBVlxComboBox* CodeCombo(zv::db::DataSource* source, const char* name, const QString& field,
                          std::span<const TCodePair> pairs);
