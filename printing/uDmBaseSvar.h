// TtDmBaseSvar: the data of one reply letter ("svarbrev") of a laboratory
// series: the series head with customer, requisitioner, sampling and
// signatures, the samples and their results, the footnotes of the analyses,
// the copy-to addressees, the office name, and the fixed captions in the
// letter's own language with the two logos. It lives for one DoSvarbrev call.
//
// Every row set has an order, so a letter prints the same each time: samples
// by sample number, a sample's results by set-up row (PARNR "0", "1", ...:
// every set-up of the sample is on the letter) and within it by analysis
// slot (11 to 25), footnotes by code, copies in the order of the series' own
// copy-to fields, then the fixed ones.
#pragma once

#include "report/ReportData.h"

#include <QByteArray>

#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

namespace zv::report {
class Report;
}
namespace zv::sql {
class Connection;
}

class TtDmBaseSvar {
public:
    TtDmBaseSvar(const QString& title, const QString& dataPath);
    ~TtDmBaseSvar();

    // Reads the series; throws report::ReportError when there is none. Also
    // settles the sample table (NMK21 in work, NMK20<year> when answered)
    // and the letter's language.
    void PrepareSeries(const QString& seriesKey);
    // The fixed captions in the letter's language and the logos.
    void BuildFixedTexts();
    // Gives the report the module's row sets.
    void Install(zv::report::Report& report);

    // All that DoSvarbrev does: the letter of `seriesKey` with the layout
    // `templateName`, sent where `output` says; the PDF for a PDF code.
    static QByteArray Print(const QString& dataPath, const QString& templateName, const QString& seriesKey,
                            const QString& title, int32_t output);

    // The caption in the letter's language; the text itself when the language
    // table has no row for it. Only fixed captions (`fixed`) are added to the
    // table when missing, so translators find them there.
    void Translate(const QString& text, QString& result, bool fixed = true);
    void TranslateText(const QString& text, int width, QString& result, bool rightAlign, bool fixed = true);
    void FormatAnswer(const QString& text, QString& result);

    const QString& sampleTable() const { return pfil_; }
    const QString& language() const { return lang_; }

private:
    zv::report::DataTable query(const QString& sql, const QMap<QString, QVariant>& params) const;
    void loadLanguage();
    void addCaption(const QString& text);
    const zv::report::DataTable& sampleRows();
    zv::report::DataTable Results(const zv::report::DataContext& context);
    zv::report::DataTable Footnotes();
    zv::report::DataTable Copies();

    QString title_;
    QString dataPath_;
    std::shared_ptr<zv::sql::Connection> conn_;
    zv::report::DataTable serie_;
    zv::report::DataTable fixedTexts_;
    std::unique_ptr<zv::report::DataTable> samples_;
    QString pfil_;
    QString lang_ = QStringLiteral("B");
    QMap<QString, QString> translations_;   // lower-case fratext -> tiltext
    bool languageLoaded_ = false;
    bool languageTable_ = false;   // the folder has NMKLANG
    bool semaphoreBusy_ = false;
    mutable QMap<QString, QMap<QString, QStringList>> codes_;   // kind -> code -> TEKST, PLSU, DIVERSE
};
