// TtDmBaseReport: the data of one named report ("NesteTilsyn", "Frister",
// "LabEtiketter", ...). The layout carries its own SELECTs, which run on the
// data folder's database container; the module supplies that connection, the
// report parameter, the office's page frame for layouts that have the page
// style band "ppPageStyle1", and the label printers' orientation.
#pragma once

#include "report/Report.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <memory>

namespace zv::sql {
class Connection;
}

class TtDmBaseReport {
public:
    // Opens the data folder's database container (ZOR.DBC). `libraryFolder`
    // is where the library's own layout table is looked for first.
    TtDmBaseReport(const QString& title, const QString& dataPath, const QString& libraryFolder);
    ~TtDmBaseReport();

    // Loads the layout: from the table zorvrapp of the library's folder, or
    // of the data folder when that has none of this name.
    void Load(const QString& reportName);
    // A non-empty Param becomes the value of the layout's first parameter.
    // A layout over a laboratory series' samples (parameter "Provetabell")
    // takes the series as PAAR + JRNLNR and reads the table its samples are
    // in: NMK21 in work, NMK20<yy> once transferred; "Labserie" shows it.
    void SetParam(const QString& param);
    // Adds the page frame to the band "ppPageStyle1" (when the layout has it).
    void AddPageFrame();

    zv::report::Report& report() { return report_; }

    // All that DoReport does: the report sent where `output` says (the codes
    // of ZorvPrint.h); the PDF for a PDF code.
    static QByteArray Print(const QString& dataPath, const QString& reportName, const QString& param,
                            const QString& title, int32_t output, const QString& libraryFolder);

    // Label printers (Zebra, Dymo) print landscape, on the labels they are
    // loaded with; every other printer prints the layout's paper as it lies.
    static bool PrintsLandscape(const QString& printerName);
    // The grid of the page frame: row r, column c in millimetres.
    static QPointF GridPosition(int row, int column);

private:
    void SettleSampleTable(const QString& series);
    void AddLabel(const QString& text, zv::report::Band& band, int row, int column);
    QString OfficeName() const;

    QString title_;
    QString dataPath_;
    QString libraryFolder_;
    std::shared_ptr<zv::sql::Connection> conn_;
    zv::report::Report report_;
};
