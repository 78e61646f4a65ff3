// The EU codes of the material codes: the code tree the office keeps in
// eukode.txt, and the assignment of material codes to EU codes that the
// conversion window edits and writes into the material records.
//
// eukode.txt holds one tree node per line; its leading tab characters give
// its level: headings at level 0, an EU code and its description at level 1
// (the code is the text before the first blank), and at level 2 material
// codes proposed for the EU code above them. The tree shows levels 0 and 1;
// the proposals are kept apart.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TEuCodeNode {
    int Level = 0;      // 0 a heading, 1 an EU code
    QString Text;       // the line without its tabs
    QString Code;       // level 1: the text before the first blank
};

// An EU code given to a material code.
struct TEuCodePair {
    QString EuCode;
    QString Material;
    bool operator==(const TEuCodePair&) const = default;
};

struct TEuCodeTree {
    QList<TEuCodeNode> Nodes;          // levels 0 and 1, in file order
    QList<TEuCodePair> DefaultPairs;   // the proposals of level 2
};

TEuCodeTree ParseEuCodeTree(const QString& text);

// A material record as the conversion sees it: its code, text and stored EU
// code (PLSU 2-7, trimmed).
struct TEuMaterial {
    QString Code;
    QString Text;
    QString EuCode;
};

// The assignment the window edits: pairs (EU code, material code) and the
// materials that have none.
class TEuCodeAssignment {
public:
    // One pair for every material with a stored EU code.
    explicit TEuCodeAssignment(const QList<TEuMaterial>& materials);

    const QList<TEuCodePair>& Pairs() const { return pairs_; }
    // The pairs of an EU code, sorted by the materials' texts.
    QList<TEuCodePair> PairsOf(const QString& euCode) const;
    // The materials in no pair, sorted by text.
    QList<TEuMaterial> Unassigned() const;
    // The material of a code (an empty one when unknown).
    TEuMaterial Material(const QString& code) const;

    // The materials get a pair with `euCode` each.
    void Assign(const QString& euCode, const QStringList& materials);
    // The pairs of the materials get `euCode`.
    void Move(const QStringList& materials, const QString& euCode);
    // The first pair of the material goes; false when it has none.
    bool Remove(const QString& material);

    // The material codes and their new EU codes, in pair order: what a save
    // writes (materials in no pair keep what they have).
    QList<TEuCodePair> ToWrite() const { return pairs_; }

private:
    QList<TEuMaterial> materials_;
    QList<TEuCodePair> pairs_;
};

// Whether two material codes are the same code (both cut or padded to 6).
bool SameMaterialCode(const QString& a, const QString& b);
