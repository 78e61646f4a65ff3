// What the laboratory's questions call a series and a sample: by their
// numbers, as the lists and the record windows show them.
#pragma once

#include <QString>

namespace zv::db {
class DataSet;
}

// "serie 26/113": the series the dataset's current record is.
QString SeriesRowName(const zv::db::DataSet& series);
// "prøve 26/113-1": the sample the dataset's current record is.
QString SampleRowName(const zv::db::DataSet& sample);
