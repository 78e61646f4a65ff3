// The tree the addressee list shows beside its grid ("Utforsk"): a root for
// each group of addressee codes (NMK50 kind "A", the first two characters of
// REKV) and under it a child for each municipality of the office's county
// (the last two digits of its number, the next two characters of REKV), so a
// click on a child shows the addressees of one group in one municipality.
#pragma once

#include "framework/uListTree.h"

#include <QPair>
#include <QString>
#include <QVector>

// A code and its text.
using TCodeText = QPair<QString, QString>;

// `groups` in code order, `municipalities` by number (four digits); only the
// municipalities whose first two digits are `county` become children.
QVector<TTreeNode> AdrTreeNodes(const QVector<TCodeText>& groups, const QVector<TCodeText>& municipalities,
                                const QString& county);
