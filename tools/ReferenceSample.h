// The reference table shape (T, KODE, TEKST, ANTALL, DATO, MERKNAD) with its
// six tags, filled by the reference generator: what xbtool's sample and bench
// commands and the index benchmark build.
#pragma once

#include "xbase/Cursor.h"
#include "xbase/tests/ReferenceData.h"

#include <string>
#include <vector>

namespace xb::sample {

inline std::vector<TagDefinition> referenceTags()
{
    return {
        {"TKODE", "T+KODE", "", false, false},
        {"TTEKST", "T+UPPER(TEKST)", "", false, false},
        {"DATO", "DTOS(DATO)", "", false, false},
        {"DATOANT", "DTOS(DATO)+STR(ANTALL,7)", "", false, false},
        {"UKODE", "KODE", "", true, false},
        {"ANTALLD", "ANTALL", "", false, true},
    };
}

inline void createReferenceTable(const std::string& path, bool visualFoxPro)
{
    CreateOptions options;
    options.visualFoxPro = visualFoxPro;
    options.memoBlockSize = 64;
    options.codePage = CodePage::Cp850;
    Table::create(path, Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,DATO,D,8,0,MERKNAD,M,10,0"),
                  options);
}

// Appends `count` generated records through the cursor (its open tags follow).
inline void appendReferenceRecords(Cursor& cursor, uint32_t count, testdata::ReferenceGenerator& gen)
{
    Table& table = cursor.table();
    const Schema& s = table.schema();
    const int t = s.find("T"), kode = s.find("KODE"), tekst = s.find("TEKST"), antall = s.find("ANTALL"),
              dato = s.find("DATO"), merknad = s.find("MERKNAD");
    for (uint32_t i = 0; i < count; ++i) {
        const testdata::ReferenceRecord r = gen.next();
        Record rec = table.blank();
        table.setValue(rec, t, Value::chars(r.t));
        table.setValue(rec, kode, Value::chars(r.kode));
        table.setValue(rec, tekst, Value::chars(r.tekst));
        table.setValue(rec, antall, Value::number(r.antall, 5, 0));
        table.setValue(rec, dato, Value::date(r.dato));
        if (!r.merknad.empty()) table.setMemo(rec, merknad, r.merknad);
        cursor.append(rec);
    }
}

// A new reference table of `count` records with its six tags (bulk built).
inline void buildReferenceTable(const std::string& path, uint32_t count, bool visualFoxPro)
{
    createReferenceTable(path, visualFoxPro);
    auto cursor = Cursor::open(path, OpenMode::Exclusive);
    testdata::ReferenceGenerator gen;
    appendReferenceRecords(*cursor, count, gen);
    for (const TagDefinition& def : referenceTags()) cursor->createTag(def);
}

} // namespace xb::sample
