// Text files the office keeps in the data folder for the laboratory (the
// order sheet page, the EU code tree): written by hand or by the office's
// other programs, in UTF-8 or in the Windows code page.
#pragma once

#include <QByteArray>
#include <QString>

// The text of such a file: UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
QString DecodeTextFile(const QByteArray& bytes);
