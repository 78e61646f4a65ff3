/*
 * Checks and normalises text fields on every post. A fixed list of table and field rules, extended
 * once with the fifteen answer fields of NMK21, is looked up by the table's dictionary name, and
 * ApplyFieldRules applies it to the fields changed in the edit. Times, amounts, boxes and
 * organisation numbers are handled here. Answers go to a rule the laboratory installs through
 * SetAnswerRule, and InstallFieldRules registers ApplyFieldRules as the record hook of every
 * TableDataSet.
 */
#include "FieldRules.h"

#include "ClockTime.h"
#include "Money.h"
#include "zvTableConst.h"

#include "db/TableDataSet.h"

#include <QRegularExpression>

namespace {

using K = TValueKind;

// The boxes store "J" ticked and "N" not, and a new record whose box was
// never touched stores the unticked value (a new addressee is active).
const std::vector<TFieldRule> kFixedRules = {
    {"NMK10", "KLOKKEN", K::Time},
    {"NMKJR", "STARTKL", K::Time},
    {"NMK20", "TATTKL", K::Time},
    {"NMK21", "TATTKL", K::Time},
    {"NMKAVT", "FRAKL", K::Time},
    {"NMKAVT", "TILKL", K::Time},
    {"NMKEVENT", "KL", K::Time},
    {"NMKBBS", "KL", K::Time},
    {"NMKINI", "KL", K::Time},
    {"NMKUSR", "KL", K::Time},
    {"NMKAUDIT", "KL", K::Time},
    {"NMKADEF", "KL", K::Time},

    {"NMKFAKT", "SUM", K::Amount},
    {"NMKFAKT", "MVA", K::Amount},
    {"NMKFAKT", "ENDSUM", K::Amount},
    {"NMKVARER", "BELOP", K::Amount},
    {"NMKVARER", "MVA", K::Amount},
    {"NMKVARER", "SUM", K::Amount},
    {"NMKVARER", "ENDSUM", K::Amount},
    {"NMKVARL", "PRIS", K::Amount},
    {"NMKKONOVER", "INN", K::Amount},
    {"NMKKONOVER", "UT", K::Amount},

    {"NMKADR", "NUMMER", K::OrgNumber},

    {"NMKVARER", "BMVA", K::Logical, "J", "N", "N"},
    {"NMKVARL", "BMVA", K::Logical, "J", "N", "N"},
    {"NMKADEF", "TYPELISTE", K::Logical, "J", "N", "N"},
    {"NMK55", "LABDEL", K::Logical, "J", "N", "N"},
    {"NMK55", "INSPDEL", K::Logical, "J", "N", "N"},
    {"NMKMHV", "IKONT", K::Logical, "J", "N", "N"},
    {"NMKMHV", "TSNPLK", K::Logical, "J", "N", "N"},
    {"NMK57", "KOPIER", K::Logical, "J", "N", "N"},
    {"NMK57", "EKSTERN", K::Logical, "J", "N", "N"},
    {"NMKADR", "AKTIV", K::Logical, "J", "N", "J"},
    {"NMKAVT", "AUTOAVTALE", K::Logical, "J", "N", "N"},
};

// The answers of a sample in work (SV11..SV25 under AN11..AN25): field
// names kept for the run. The year's tables receive the answers as they
// were stored, and a work list's row holds its marks beside the answers and
// takes the answer as the sample stored it.
const std::vector<TFieldRule>& Rules()
{
    // Built on first use; the lambda appends one Answer rule for each place from 11 to 25, SV11
    // tied to the code field AN11 and so on.
    static const std::vector<TFieldRule> rules = [] {
        // The rules hold raw char pointers, so the names must outlive them; this static vector
        // keeps them, and its reserve matches the 30 names pushed, so it never reallocates.
        static std::vector<QByteArray> names;
        names.reserve(2 * 15);
        const auto name = [](const QByteArray& text) {
            names.push_back(text);
            return names.back().constData();
        };
        std::vector<TFieldRule> all = kFixedRules;
        for (int n = 11; n <= 25; ++n) {
            const char* answer = name("SV" + QByteArray::number(n));
            const char* code = name("AN" + QByteArray::number(n));
            all.push_back({"NMK21", answer, K::Answer, "", "", "", code});
        }
        return all;
    }();
    return rules;
}

// Stays empty until SetAnswerRule is called, and while it is empty ApplyFieldRules leaves answers
// as typed.
TAnswerRule& answerRule()
{
    static TAnswerRule rule;
    return rule;
}

QString quoted(const QString& text) { return QStringLiteral("\"") + text.trimmed() + QStringLiteral("\""); }

} // namespace

const std::vector<TFieldRule>& FieldRuleMap() { return Rules(); }

// FindTableDef resolves the file to its dictionary name before matching, so a table of a family
// such as NMK21yy gets that family's rules; an unknown file gets none.
std::vector<const TFieldRule*> FieldRulesOf(std::string_view tableFileName)
{
    std::vector<const TFieldRule*> out;
    const TableDef* def = FindTableDef(tableFileName);
    if (!def) return out;
    const std::string_view name = def->name;
    for (const TFieldRule& r : Rules())
        if (name == r.Table) out.push_back(&r);
    return out;
}

TRuledValue RuledValue(const TFieldRule& rule, const QString& typed, int width, const QString& label)
{
    const QString text = typed.trimmed();
    // Blank input is stored empty for every kind, before any check.
    if (text.isEmpty()) return {QString(), {}};
    switch (rule.Kind) {
    case K::Time:
        if (const std::optional<QString> time = StoredClockTime(text)) return {*time, {}};
        return {std::nullopt, quoted(typed) + QStringLiteral(" er ikke et klokkeslett. Feltet ") + label +
                                  QStringLiteral(" tar tt:mm fra 00:00 til 23:59.")};
    case K::Amount: {
        const std::optional<zv::Money> m = zv::Money::Parse(text.toStdString());
        if (!m) return {std::nullopt, quoted(typed) + QStringLiteral(" er ikke et gyldig beløp i feltet ") + label + '.'};
        const QString stored = QString::fromStdString(m->Text());
        // A width of zero or less skips the length check.
        if (width > 0 && stored.size() > width)
            return {std::nullopt, QStringLiteral("Beløpet ") + stored + QStringLiteral(" får ikke plass i feltet ") + label +
                                      QStringLiteral(" (høyst ") + QString::number(width) +
                                      QStringLiteral(" tegn med to desimaler).")};
        return {stored, {}};
    }
    case K::Logical: {
        // The match ignores case but stores the rule's own spelling, so "j" typed in an AKTIV box
        // stores "J".
        for (const char* v : {rule.Yes, rule.No})
            if (text.compare(QLatin1String(v), Qt::CaseInsensitive) == 0) return {QString::fromLatin1(v), {}};
        return {std::nullopt, quoted(typed) + QStringLiteral(" kan ikke lagres i feltet ") + label + QStringLiteral(": det tar ") +
                                  QString::fromLatin1(rule.Yes) + QStringLiteral(" eller ") + QString::fromLatin1(rule.No) + '.'};
    }
    case K::OrgNumber: {
        QString digits = text;
        // Only spaces are removed: "123 456 789" stores "123456789", while "123-456-789" is
        // refused.
        digits.remove(QLatin1Char(' '));
        static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
        if (nine.match(digits).hasMatch()) return {digits, {}};
        return {std::nullopt, quoted(typed) + QStringLiteral(" er ikke et organisasjonsnummer: feltet ") + label +
                                  QStringLiteral(" tar et nummer på 9 siffer.")};
    }
    // RuledValue passes answers through unchanged, because ApplyFieldRules sends them to the
    // answer rule instead.
    case K::Answer:
        return {typed, {}};
    }
    return {typed, {}};
}

void SetAnswerRule(TAnswerRule rule) { answerRule() = std::move(rule); }

void ApplyFieldRules(zv::db::TableDataSet& table, bool inserting)
{
    const std::vector<const TFieldRule*> rules = FieldRulesOf(table.tableName().toStdString());
    for (const TFieldRule* rule : rules) {
        zv::db::Field* f = table.findField(QString::fromLatin1(rule->Field));
        if (!f || !f->isData() || f->type() != zv::db::FieldType::String) continue;
        const QString value = f->asString();
        // A field a window shows read-only is checked but never rewritten.
        const bool writable = !f->readOnly();
        // A field this edit did not change is left alone, except for the default box value on an
        // insert.
        if (!table.changedInEdit(*f)) {
            // A new NMKADR record with a blank AKTIV stores its Untouched value "J"; every other
            // box in the map stores "N".
            if (inserting && writable && rule->Kind == K::Logical && value.trimmed().isEmpty())
                f->setValue(QString::fromLatin1(rule->Untouched));
            continue;
        }
        TRuledValue ruled;
        if (rule->Kind == K::Answer) {
            // A blank answer, or the lack of an installed answer rule, keeps the value as typed.
            if (value.trimmed().isEmpty() || !answerRule()) continue;
            const zv::db::Field* code = table.findField(QString::fromLatin1(rule->CodeField));
            QString refusal;
            // When the row has no field named by CodeField, the rule gets an empty analysis code.
            const std::optional<QString> stored =
                answerRule()(code ? code->asString().trimmed() : QString(), value, f->size(), refusal);
            ruled = {stored, refusal};
        } else {
            ruled = RuledValue(*rule, value, f->size(), f->displayLabel());
        }
        // A refusal throws ValueError with its message, so no field after this one is processed.
        if (!ruled.Stored) throw zv::db::ValueError(ruled.Refusal);
        // A box cleared in the edit comes back empty from RuledValue and is stored as its No
        // value.
        if (rule->Kind == K::Logical && ruled.Stored->isEmpty()) ruled.Stored = QString::fromLatin1(rule->No);
        // Only a value that differs from the field is written back.
        if (writable && *ruled.Stored != value) f->setValue(*ruled.Stored);
    }
}

void InstallFieldRules()
{
    // The static initialiser calls setRecordRules once, however many times InstallFieldRules is
    // called.
    static const bool installed = [] {
        zv::db::TableDataSet::setRecordRules(&ApplyFieldRules);
        return true;
    }();
    (void)installed;
}
