#include "LabRowNames.h"

#include "LabListFields.h"
#include "SeriesNumbering.h"

QString SeriesRowName(const zv::db::DataSet& series)
{
    return QStringLiteral("serie ") + SeriesLabel(FieldText(series, "PAAR").trimmed(), FieldText(series, "JRNLNR"));
}

QString SampleRowName(const zv::db::DataSet& sample)
{
    return QStringLiteral("prøve ") + SeriesLabel(FieldText(sample, "PAAR").trimmed(), FieldText(sample, "JRNLNR")) +
           QLatin1Char('-') + FieldText(sample, "PRVNR").trimmed();
}
