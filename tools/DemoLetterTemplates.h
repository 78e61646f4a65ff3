// The part of mkdemo that gives a new demo data folder its letter templates:
// the document folder (the shared setting TEKSTR, made when the folder has
// none), a few letter templates in it as OpenDocument texts with the merge
// fields the merges fill, and their template records (code table kind "N").
//
// The templates are written here from code, paragraph by paragraph: a
// field is written «n» in the texts below and becomes a merge field named n.
#pragma once

#include "DemoReports.h"

#include "office/TextDocument.h"

#include <QDir>
#include <QRegularExpression>

namespace demo {

struct DemoTemplate {
    const char* kode;
    const char* tekst;
    const char* file;
    // One paragraph a line; a line beginning with "#" is a heading, with ">"
    // aligned right.
    const char* body;
};

inline const DemoTemplate kDemoTemplates[] = {
    {"U1", "Standardbrev", "brev1.DOT",
     "«1»\n«2»\n«3»\n\n>Vår ref.: «40» («4»)\n>Deres ref.: «26»\n>Dato: «6»\n\n#«7»\n\n"
     "Vi viser til saken og gir med dette en kort orientering.\n\n*start*\n\n"
     "Med hilsen\n\n«9»\n«10»\n\n«16»\n«17»"},
    {"U2", "Svar på henvendelse", "brev2.DOT",
     "«1»\n«2»\n«3»\n\n>Vår ref.: «40» («4»)\n>Deres ref.: «26»\n>Dato: «6»\n\n#Svar på henvendelse: «7»\n\n"
     "Vi takker for henvendelsen og viser til brev med journalnummer «41».\n\n"
     "Saken gjelder «15», «43», «44».\n\n*start*\n\n"
     "Har du spørsmål, kan du ringe saksbehandler på telefon «46» eller sende e-post til «52».\n\n"
     "Med hilsen\n\n«9»\n«10»\n\n«16»"},
    {"U3", "Varsel om tilsyn", "brev3.DOT",
     "«1»\n«2»\n«3»\n«63»\n\n>Vår ref.: «40» («4»)\n>Dato: «6»\n\n#Varsel om tilsyn – «7»\n\n"
     "Ringerike Miljøtilsyn IKS varsler med dette tilsyn ved «42», «43».\n\n"
     "Under tilsynet vil vi gå gjennom virksomhetens internkontroll og rutiner. "
     "Vi ber om at daglig leder eller en stedfortreder er til stede.\n\n*start*\n\n"
     "Med hilsen\n\n«9»\n«10»\n\n«16»"},
    {"H1", "Tilsynsrapport", "brevH1.DOT",
     "«1»\n«2»\n«3»\n\n>Vår ref.: «40» («4»)\n>Dato: «6»\n\n#Tilsynsrapport – «7»\n\n"
     "Tilsynsdato: «36»\nKontaktperson: «27»\nTilsynsform: «28»\n\n«8»\n\n"
     "#Pålegg og vedtak\n\n*vedtak*\n\n*start*\n\nMed hilsen\n\n«9»\n«10»\n\n«16»"},
    {"S1", "Vedtak", "brevS1.DOT",
     "#Vedtak nr. «1»\n\nForholdet gjelder: «13»\n«3»\n\nVedtak: «8»\nFrist for utbedring: «7»\n"
     "Resultat: «9» («10»)\n"},
};

// The document folder: the setting TEKSTR when the folder has it, else a
// folder "Dokumenter" in the data folder, which becomes the setting. A path
// longer than TEKST stands whole in MERKNAD, as the program keeps long
// settings.
inline QString DemoDocumentFolder(const QString& folder, int& tabid)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    const xb::Schema& schema = cursor->table().schema();
    auto text = [&](const char* field) {
        const int i = schema.find(field);
        const xb::Field& f = schema.fields[size_t(i)];
        const std::string bytes = f.type == 'M' ? cursor->table().memo(cursor->record(), i)
                                                : cursor->record().fieldValue(i).str;
        return QString::fromStdString(xb::toUtf8(bytes, schema.codePage)).trimmed();
    };
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        if (text("T") == QLatin1String("*") && text("KODE") == QLatin1String("TEKSTR")) {
            const QString whole = text("MERKNAD");
            return whole.startsWith(text("TEKST")) && !whole.isEmpty() ? whole : text("TEKST");
        }
    const int width = schema.fields[size_t(schema.find("TEKST"))].width;
    cursor.reset();
    const QString documents = QDir(folder).filePath(QStringLiteral("Dokumenter"));
    Rows(folder, QStringLiteral("NMK50.DBF"))
        .add({{"T", "*"}, {"KODE", "TEKSTR"}, {"TEKST", documents.left(width)}, {"MERKNAD", documents},
              {"TABID", QString::number(tabid++).rightJustified(7)}});
    return documents;
}

// One paragraph of a template: text with «n» made merge fields.
inline void AddTemplateParagraph(zv::office::TextDocument& doc, const QString& line, const QString& rightStyle)
{
    using zv::office::XmlNode;
    XmlNode* p = doc.body().append(XmlNode::element(QStringLiteral("text:p")));
    QString text = line;
    QString style = QStringLiteral("Standard");
    if (text.startsWith(QLatin1Char('#'))) {
        style = QStringLiteral("Heading_20_1");
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1Char('>'))) {
        style = rightStyle;
        text.remove(0, 1);
    }
    p->setAttribute(QStringLiteral("text:style-name"), style);
    static const QRegularExpression field(QStringLiteral("«([^»]+)»"));
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : field.globalMatch(text)) {
        for (auto& n : zv::office::inlineText(text.mid(at, m.capturedStart() - at)))
            p->append(std::move(n));
        p->append(zv::office::TextDocument::mergeField(m.captured(1)));
        at = m.capturedEnd();
    }
    for (auto& n : zv::office::inlineText(text.mid(at)))
        p->append(std::move(n));
}

// A letter template: the office's letterhead in the header, the body below.
inline zv::office::TextDocument DemoTemplateDocument(const DemoTemplate& t)
{
    using zv::office::XmlNode;
    zv::office::TextDocument doc = zv::office::TextDocument::blank();
    XmlNode& body = doc.body();
    for (int i = body.childCount() - 1; i >= 0; --i)
        if (!zv::office::isBodyDeclaration(*body.child(i)))
            body.take(body.child(i));
    const QString right = doc.unusedAutomaticStyleName(QStringLiteral("P"));
    XmlNode* style = doc.automaticStyles().append(XmlNode::element(QStringLiteral("style:style")));
    style->setAttribute(QStringLiteral("style:name"), right);
    style->setAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    style->setAttribute(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
    style->append(XmlNode::element(QStringLiteral("style:paragraph-properties")))
        ->setAttribute(QStringLiteral("fo:text-align"), QStringLiteral("end"));
    for (const QString& line : QString::fromUtf8(t.body).split(QLatin1Char('\n')))
        AddTemplateParagraph(doc, line, right);

    XmlNode* page = doc.styles().firstChild("office:master-styles")->firstChild("style:master-page");
    XmlNode* header = page->append(XmlNode::element(QStringLiteral("style:header")));
    const struct {
        const char* style;
        const char* text;
    } letterhead[] = {{"Heading_20_1", "Ringerike Miljøtilsyn IKS"},
                      {"Header", "Postboks 123, 3502 Hønefoss – Kongens gate 2 – tlf. 32 11 22 33"}};
    for (const auto& line : letterhead) {
        XmlNode* p = header->append(XmlNode::element(QStringLiteral("text:p")));
        p->setAttribute(QStringLiteral("text:style-name"), QString::fromLatin1(line.style));
        p->append(XmlNode::text(QString::fromUtf8(line.text)));
    }
    return doc;
}

inline void AddLetterTemplateDemo(const QString& folder, int firstTabId)
{
    int tabid = firstTabId;
    const QString documents = DemoDocumentFolder(folder, tabid);
    if (!QDir().mkpath(documents))
        throw std::runtime_error("kunne ikke lage dokumentmappen " + documents.toStdString());
    Rows records(folder, QStringLiteral("NMK50.DBF"));
    for (const DemoTemplate& t : kDemoTemplates) {
        DemoTemplateDocument(t).save(QDir(documents).filePath(QString::fromLatin1(t.file)),
                                     zv::office::TextDocument::SaveMode::Replace);
        records.add({{"T", "N"}, {"KODE", t.kode}, {"TEKST", QString::fromUtf8(t.tekst)},
                     {"TABID", QString::number(tabid++).rightJustified(7)}});
    }
}

} // namespace demo
