// The text of a label: lines, each in a font of its own. Built from an
// addressee (the address and folder labels) or from template lines (the free
// labels of the lookup edits), shown and edited in the label dialog's text
// box, and laid out on the paper through the report engine.
#pragma once

#include "LabelSheet.h"

#include "report/Document.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

struct TLabelLine {
    QString text;
    QString family = QStringLiteral("Arial");
    double size = 10;   // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const TLabelLine&) const = default;
};
using TLabel = std::vector<TLabelLine>;

// What an address or folder label shows of an addressee.
struct TAddresseeLabel {
    QString labelName;   // may hold a line break (a second name line)
    QString address;
    QString postnr;
    QString poststed;
    QString bransje;
    QString bransjeText; // empty when the trade has no text
    QString rekv;
    QString telefon;
};

// The label of type `type` (0 to 3; any other value: the address label).
TLabel AddresseeLabel(int type, const TAddresseeLabel& a);

// One template line: its text without the tags, and the font the tags ask for.
struct TTemplateLine {
    QString content;                  // trimmed of nothing: as it stands
    std::optional<QString> font;      // the value after the tag word, as written
    std::optional<QString> size;
    std::optional<QString> style;
};
TTemplateLine ParseTemplateLine(const QString& line);

// The label of template lines: each line's content is replaced by its value
// when `evaluate` gives one (a valid expression of the caller's table), else
// kept as it stands. A font, size or style that cannot be used is reported
// through `complain` ("Arial er ikke en gyldig font!") and left at the default.
TLabel FillFromTemplate(const QStringList& lines, const std::function<std::optional<QString>(const QString&)>& evaluate,
                        const std::function<void(const QString&)>& complain);

// The label lines a lookup edit offers when its form gives none: the key it
// returns in bold, then one line for each line its result label shows (the
// fields of FindEvalString, "#" starting a line, "+" joining fields with a
// blank, "<...>" literal text), each as an expression over the find table.
// Lines `valid` refuses are left out; nothing at all when no line is left.
// As every lookup edit's label lines, they follow an empty first line.
QStringList LookupLabelLines(const QString& resultKey, const QString& evalString,
                             const std::function<bool(const QString& expression)>& valid);

// The label as the dialog's text box shows it (one block per line), and back
// (each block in the font of its first character).
void LabelToDocument(const TLabel& label, QTextDocument& doc);
TLabel LabelFromDocument(const QTextDocument& doc);

// The labels laid out on the paper: each label `copies` times, in the order
// given, from place `start` of the first page. Each label is drawn inside a
// margin of its place, its lines from the top; when the lines do not fit, the
// whole label is made smaller (never cut), and a line wider than the label
// is made narrower on its own.
zv::report::Document LabelDocument(const std::vector<TLabel>& labels, const TLabelSheet& sheet, int copies = 1,
                                   int start = 1);
