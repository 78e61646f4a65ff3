/*
 * Parses the EU code tree text into heading and EU-code nodes plus the proposed material pairs,
 * and keeps the editable list of (EU code, material) pairs. TEuCodeAssignment starts with one pair
 * for each material that has a stored EU code. Assign, Move and Remove change those pairs, and
 * PairsOf and Unassigned read them sorted by text. Material codes are compared with
 * SameMaterialCode throughout, so trailing blanks do not matter.
 */
#include "EuCodes.h"

#include "core/uGlobals.h"

#include <QCollator>

#include <algorithm>

namespace {

// Sorted by text as the lists show them.
template <class T, class Text>
void SortByText(QList<T>& items, Text text)
{
    // The sort uses Norwegian Bokmål collation and ignores case. Because the sort is stable, equal
    // texts keep their incoming order.
    QCollator collator(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return collator.compare(text(a), text(b)) < 0; });
}

} // namespace

TEuCodeTree ParseEuCodeTree(const QString& text)
{
    TEuCodeTree tree;
    QString euCode;
    // Lines are split on '\n' only, and a trailing '\r' is cut, so CRLF files read the same as LF
    // files.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The number of leading tabs is the level; the rest of the line is the node text, which
        // keeps any trailing blanks.
        int level = 0;
        while (level < line.size() && line.at(level) == QLatin1Char('\t'))
            ++level;
        const QString rest = line.mid(level);
        if (rest.trimmed().isEmpty())
            continue;
        // A line at level 2 or deeper is a proposal for the last EU code. When no EU code comes
        // before it, at the start of the file or after a heading, it is dropped.
        if (level >= 2) {
            // A proposal: its trailing tabs and blanks are no part of the code.
            if (!euCode.isEmpty())
                tree.DefaultPairs << TEuCodePair{euCode, rest.trimmed()};
            continue;
        }
        TEuCodeNode node;
        node.Level = level;
        node.Text = rest;
        if (level == 1) {
            // The code is the part before the first blank: "\t02.01 Melk" gives level 1 and code
            // "02.01".
            node.Code = rest.section(QLatin1Char(' '), 0, 0).trimmed();
            euCode = node.Code;
        } else {
            // A heading ends the current EU code, so proposals below it are not paired.
            euCode.clear();
        }
        tree.Nodes << node;
    }
    return tree;
}

bool SameMaterialCode(const QString& a, const QString& b)
{
    // Both codes are padded to six by PadRight, so "AB" and "AB    " count as the same code.
    return PadRight(a, 6) == PadRight(b, 6);
}

TEuCodeAssignment::TEuCodeAssignment(const QList<TEuMaterial>& materials) : materials_(materials)
{
    for (const TEuMaterial& m : materials_)
        if (!m.EuCode.trimmed().isEmpty())
            pairs_ << TEuCodePair{m.EuCode.trimmed(), m.Code};
}

TEuMaterial TEuCodeAssignment::Material(const QString& code) const
{
    for (const TEuMaterial& m : materials_)
        if (SameMaterialCode(m.Code, code))
            return m;
    return {};
}

QList<TEuCodePair> TEuCodeAssignment::PairsOf(const QString& euCode) const
{
    QList<TEuCodePair> pairs;
    for (const TEuCodePair& p : pairs_)
        if (p.EuCode == euCode)
            pairs << p;
    // Each comparison looks up the material's text with a linear search. A pair whose material is
    // unknown sorts under an empty text.
    SortByText(pairs, [this](const TEuCodePair& p) { return Material(p.Material).Text; });
    return pairs;
}

QList<TEuMaterial> TEuCodeAssignment::Unassigned() const
{
    QList<TEuMaterial> out;
    for (const TEuMaterial& m : materials_) {
        const bool paired = std::any_of(pairs_.cbegin(), pairs_.cend(),
                                        [&](const TEuCodePair& p) { return SameMaterialCode(p.Material, m.Code); });
        if (!paired)
            out << m;
    }
    SortByText(out, [](const TEuMaterial& m) { return m.Text; });
    return out;
}

void TEuCodeAssignment::Assign(const QString& euCode, const QStringList& materials)
{
    // Nothing checks for duplicates, so a material that already has a pair gets another one.
    for (const QString& m : materials)
        pairs_ << TEuCodePair{euCode, m};
}

void TEuCodeAssignment::Move(const QStringList& materials, const QString& euCode)
{
    // Every pair of each listed material takes the new code, not only the first pair.
    for (TEuCodePair& p : pairs_)
        for (const QString& m : materials)
            if (SameMaterialCode(p.Material, m))
                p.EuCode = euCode;
}

bool TEuCodeAssignment::Remove(const QString& material)
{
    // Only the first matching pair is removed; any other pairs of the same material stay.
    for (qsizetype i = 0; i < pairs_.size(); ++i)
        if (SameMaterialCode(pairs_[i].Material, material)) {
            pairs_.removeAt(i);
            return true;
        }
    return false;
}
