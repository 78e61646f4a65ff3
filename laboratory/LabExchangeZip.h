// The unpacking of a laboratory exchange file: a zip from outside, so its
// entries are not trusted. Only the table files the import reads are taken
// (ExchangeTableFileName: flat names, matched without regard to case, never
// the zip's own index files), each written under its upper-case name into a
// folder the caller made for this run alone; nothing is written anywhere
// else. An entry larger than the limit, or one that unpacks to more bytes
// than it declares, refuses the file.
#pragma once

#include <QString>
#include <QStringList>

struct TUnpackedExchange {
    QStringList Taken;   // the files written, by their names in the folder
    QStringList Left;    // the entries left in the zip, by their names there
};

// The largest table a laboratory exchange file may hold once unpacked.
constexpr qint64 kExchangeEntryLimit = qint64(2) * 1024 * 1024 * 1024 - 1;

// Unpacks `zipPath` into `folder`. Throws TZvError "Kunne ikke pakke ut
// importfiler <file>" with the reason when the file cannot be read as a zip
// or an entry cannot be unpacked.
TUnpackedExchange UnpackExchangeFile(const QString& zipPath, const QString& folder);
