// TLabImportReport: what a run of the laboratory import leaves for the user.
//
// The report tsnlab.xml lists what was imported, sample by sample, for
// display with the office's style sheet tsnlab.xsl (which the program does
// not deliver): one element or declaration per line, in ISO-8859-1. Every
// value is written as XML text, so the file is well-formed whatever the
// laboratory's data hold (markup characters escaped, characters outside
// ISO-8859-1 as character references, control characters left out). A
// sample goes into the report only once it is stored; a run that failed
// ends the report with what failed (<Feil>), each reason on one line.
//
// The message list collects what was not imported and needs the user's
// attention: lines of a label, ";" and a text (a line without ";" is all
// text), shown on a message page at the end of the run.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One analysis of an imported sample as the report shows it.
struct TReportAnalysis {
    QString Code;     // the laboratory's analysis code
    QString Text;     // its name
    QString Answer;   // the answer's display form
    QString Unit;
};

// One imported sample as the report shows it.
struct TReportSample {
    QString LabNr;          // the laboratory's series: year/journal number
    QString Addressee;      // the addressee's name
    QString Place;          // the sampling place (shown after the name when not empty)
    QString Received;
    QString Answered;
    QString SampleNr;
    QString Taken;
    QString Material;
    QString Reference;
    QList<TReportAnalysis> Analyses;
};

class TLabImportReport {
public:
    // A report of a run on `today` by the program of `version`.
    TLabImportReport(const QDate& today, const QString& version);

    void AddSample(const TReportSample& sample);
    // The samples and failures of `next`, the report of the next file of a
    // run over several files, after this one's: the run's report tells of
    // every file. Its messages stay its own (each file shows its page).
    void Add(const TLabImportReport& next);
    // The run failed: the report says why.
    void AddFailure(const QString& text);
    void AddMessage(const QString& line);

    const QStringList& Messages() const { return messages_; }
    const QStringList& Failures() const { return failures_; }
    // The message list as the page shows it: (label, text) per line.
    QList<QPair<QString, QString>> MessageRows() const;

    // The whole document, closed.
    QByteArray Xml() const;
    // Writes the document to `path`, replacing an older file whole. False,
    // with the reason in `error`, when it cannot.
    bool Save(const QString& path, QString* error = nullptr) const;

    // A text as XML character data in ISO-8859-1 (also usable in attributes).
    static QByteArray Escaped(const QString& text);
    // A message of several lines as one: each line break becomes ": ", or a
    // blank after a line that ends a sentence ("Kunne ikke pakke ut X" and
    // "Ikke en zip-fil" give "Kunne ikke pakke ut X: Ikke en zip-fil").
    static QString OneLine(const QString& text);

private:
    void Line(const QByteArray& line);
    void Element(const char* name, const QString& value);

    QByteArray head_;
    QByteArray body_;
    QStringList messages_;
    QStringList failures_;
};
