// The statements the program, its stored reports and its printing libraries
// send through the provider, written the way their callers build them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::sql::test {

// The addressee history union: which selects appear depends on the user's
// read rights and on which tables the data folder holds.
struct HistoryChoice {
    bool mhv = true;        // read right in the inspection area
    bool arkiv = true;      // read right in the archive area
    bool lab = true;        // read right in the laboratory area
    bool nmkmhp = true, nmkmht = true, nmk24 = true, nmkjr = true;   // files present
};

// Builds the union as one string, one fragment per line, each ended by "\r\n". Rights and file
// flags choose which selects go in. The NMK10 contact select is always present, so there is always
// at least one branch. Every select placed before it ends with " UNION ", and every select placed
// after it begins with one, so no union is left hanging whichever flags are off.
inline std::string historySql(const HistoryChoice& c, const std::string& rekv, const std::string& virid)
{
    std::vector<std::string> lines;
    // Writes the filter with the value in double quotes, inserted exactly as given. The first five
    // filters pass blank=true and get one trailing space; the NMK24 and NMKJR filters do not,
    // matching how their callers write them.
    auto where = [&](const std::string& col, const std::string& v, bool blank) {
        lines.push_back(" WHERE " + col + "=\"" + v + "\"" + (blank ? " " : ""));
    };
    // Pålegg rows are kept through the NMKMHT join on TSNID, so they are filtered by that
    // inspection's VIRID. NMKMHP has no VIRID of its own in the select.
    if (c.mhv && c.nmkmhp) {
        lines.push_back("SELECT NMKMHP.FHVDATO AS DATO, NMKMHT.SAKSBEH AS SAKSBEH, \"V/Pålegg       -\"+NMKMHT.TSNID AS ID, "
                        "NMKMHP.GJELDER AS GJELDER FROM NMKMHP LEFT JOIN NMKMHT ON NMKMHP.TSNID=NMKMHT.TSNID");
        where("NMKMHT.VIRID", virid, true);
        lines.push_back(" UNION ");
    }
    // The inspection id shows GJELDER and OMRADE joined by a space. For the first fixture row this
    // gives "A Kjøkken".
    if (c.mhv && c.nmkmht) {
        lines.push_back("SELECT NMKMHT.TSNDATO AS DATO, NMKMHT.SAKSBEH AS SAKSBEH, \"Tilsyn             -\"+NMKMHT.TSNID AS ID, "
                        "NMKMHT.GJELDER+\" \"+NMKMHT.OMRADE AS GJELDER FROM NMKMHT");
        where("NMKMHT.VIRID", virid, true);
        lines.push_back(" UNION ");
    }
    // The archive right alone adds three selects: cases by VIRID, and two NMK01 selects. The first
    // matches cards on REKV; the second matches cards whose ARKSTED is this addressee, listed as
    // BedrArkiv.
    if (c.arkiv) {
        lines.push_back("SELECT NMKSAK.REGDATO AS DATO, NMKSAK.SAKSBEH AS SAKSBEH, \"Sak           -\"+SAKAAR+SAKNR AS ID, "
                        "NMKSAK.TITTEL AS GJELDER FROM NMKSAK");
        where("NMKSAK.VIRID", virid, true);
        lines.push_back(" UNION ");
        // The id is AAR+JRNLNR, so "05" and "00012" become "Arkiv          -0500012".
        lines.push_back("SELECT NMK01.REGDATO AS DATO, NMK01.SAKSBEH AS SAKSBEH, \"Arkiv          -\"+AAR+JRNLNR AS ID, "
                        "NMK01.OVERSKRIFT AS GJELDER FROM NMK01");
        where("NMK01.REKV", rekv, true);
        lines.push_back(" UNION ");
        lines.push_back("SELECT NMK01.REGDATO AS DATO, NMK01.SAKSBEH AS SAKSBEH, \"BedrArkiv          -\"+AAR+JRNLNR AS ID, "
                        "NMK01.OVERSKRIFT AS GJELDER FROM NMK01");
        where("NMK01.ARKSTED", rekv, true);
        lines.push_back(" UNION ");
    }
    // The contact id joins REKV, NR, STATUS and SAKSBEH. A00001, 0001, U and ABC give "Kontakt
    // -A000010001UABC".
    lines.push_back("SELECT NMK10.DATO AS DATO, NMK10.SAKSBEH AS SAKSBEH, \"Kontakt     -\"+REKV+NR+STATUS+SAKSBEH AS ID, "
                    "NMK10.KONTAKT AS GJELDER FROM NMK10");
    where("NMK10.REKV", rekv, true);
    // The NMK24 lab select also depends on the inspection right, not on the lab right.
    if (c.mhv && c.nmk24) {
        lines.push_back(" UNION ");
        lines.push_back("SELECT NMK24.TATTUT AS DATO, NMK24.SAKSBEH AS SAKSBEH, \"Lab           -\"+NMK24.PRVID AS ID, "
                        "NMK24.REFERANSE AS GJELDER FROM NMK24");
        where("NMK24.VIRID", virid, false);
    }
    // Only the laboratory right and the NMKJR file control the lab series select.
    if (c.lab && c.nmkjr) {
        lines.push_back(" UNION ");
        // A two-digit PAAR above "70" gets "19" in front, otherwise "20". "99"+"0345" becomes
        // "19990345" and "05"+"0012" becomes "20050012". The join needs nmk50.T='L', so a code row
        // with another T never gives the text. A series with no OPPFOLGING gets NULL as GJELDER.
        lines.push_back("SELECT NMKJR.PDATO AS DATO, NMKJR.SAKSBEH AS SAKSBEH, "
                        "\"Labserie      -\"+IIF(PAAR>\"70\",\"19\",\"20\")+PAAR+JRNLNR AS ID, nmk50.TEKST AS GJELDER "
                        "FROM NMKJR LEFT JOIN nmk50 ON TRIM(NMKJR.OPPFOLGING)=TRIM(nmk50.KODE) AND nmk50.T='L'");
        where("NMKJR.REKV", rekv, false);
    }
    std::string sql;
    for (const auto& l : lines) sql += l + "\r\n";
    return sql;
}

// The result history of one analysis: a select per table and answer slot.
inline std::string trendSql(const std::vector<std::string>& tables, const std::string& rekv, const std::string& sted,
                            const std::string& materiale, const std::string& code)
{
    // Emits one select for each table and each answer slot an11..an25, 15 per table. Three tables
    // give the 45 selects the caller expects. Each select ends with "\r". The union word goes
    // before every select except the first.
    std::string sql;
    for (size_t t = 0; t < tables.size(); ++t) {
        for (int nn = 11; nn <= 25; ++nn) {
            // The separator depends on the table of the select being added. Before an NMK21 select
            // it has no leading space; before any other table it has one.
            if (!sql.empty()) sql += tables[t] == "NMK21" ? "union \r" : " union \r";
            const std::string n = std::to_string(nn);
            // The analysis code goes in both the column names (anNN, svNN) and a single-quoted
            // filter. Every branch therefore returns the same two aliased columns, analyse and
            // svar.
            sql += "select a.paar, a.jrnlnr, b.prvnr, b.parnr, b.sted, a.rekv, b.an" + n + " as analyse, b.sv" + n +
                   " as svar from nmkjr a left join " + tables[t] + " b on a.paar=b.paar and a.jrnlnr=b.jrnlnr " +
                   " where a.rekv='" + rekv + "' and b.sted='" + sted + "' and b.materiale='" + materiale +
                   "' and b.an" + n + "='" + code + "'\r";
        }
    }
    return sql;
}

// The results of a reply letter: one branch per answer slot of the sample table.
inline std::string replyResultsSql(const std::string& table, const std::string& serie)
{
    // Builds 15 branches, one per answer slot 11..25, joined by " UNION ALL ", so duplicate rows
    // are kept. Each branch skips empty slots and codes that start with "98" or "99". The method
    // text comes from a second nmk50 lookup (t='Z'), keyed by six characters of the analysis row's
    // plsu.
    std::string sql;
    for (int nn = 11; nn <= 25; ++nn) {
        const std::string n = std::to_string(nn);
        if (!sql.empty()) sql += " UNION ALL ";
        sql += "SELECT p.prvnr, p.an" + n + " AS kode, e.tekst AS analyse, LEFT(e.plsu, 8) AS benevning, p.sv" + n +
               " AS svarflt, SUBSTR(e.plsu, 40, 1) AS akkred, SUBSTR(e.diverse, 30, 1) AS fotkode, "
               "SUBSTR(e.plsu, 32, 8) AS kortmet, m.tekst AS metode FROM " + table + " p "
               "LEFT JOIN nmk50 e ON e.t = 'E' AND e.kode = p.an" + n +
               " LEFT JOIN nmk50 m ON m.t = 'Z' AND m.kode = SUBSTR(e.plsu, 32, 6) "
               "WHERE NOT EMPTY(p.an" + n + ") AND LEFT(p.an" + n + ", 2) <> '98' AND LEFT(p.an" + n +
               ", 2) <> '99' AND p.paar + p.jrnlnr = '" + serie + "'";
    }
    return sql;
}

// A row in field order from named values ("NAME,C,10,0,..." field definitions).
inline std::vector<std::string> namedRow(const std::string& fields,
                                         const std::vector<std::pair<std::string, std::string>>& values)
{
    // The field definitions come in groups of four comma-separated items, and the first item of
    // each group is the name. "NAME,C,10,0,DATO,D,8,0" gives the names NAME and DATO.
    std::vector<std::string> names;
    std::string cur;
    int k = 0;
    // Adding one comma at the end makes the last item go through the same flush as the others.
    for (char c : fields + ",") {
        if (c != ',') { cur.push_back(c); continue; }
        // k counts items, not groups, so only items 0, 4, 8 … become names.
        if (k++ % 4 == 0) names.push_back(cur);
        cur.clear();
    }
    // Every field starts as an empty string. A field with no named value stays empty. A value
    // whose name is not a field is dropped. If the same name is given twice, the later one wins.
    std::vector<std::string> row(names.size());
    for (const auto& [n, v] : values)
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) row[i] = v;
    return row;
}

// The rows of one addressee's history (A00001, V000001) by table, and what the
// history shows for them, ordered by date and id, by rights.
inline std::vector<std::vector<std::string>> historyRows(const std::string& table, const std::string& fields)
{
    using V = std::vector<std::pair<std::string, std::string>>;
    // Fixture rows for each table, written as name/value pairs. A table not listed here yields no
    // rows. T000002 belongs to V000002, and the NMK01 card for A00002 refers back to A00001 only
    // through ARKSTED. These rows test that the filters exclude and include the right entries.
    std::vector<V> rows;
    if (table == "NMKMHT")
        rows = {V{{"TSNID", "T000001"}, {"VIRID", "V000001"}, {"TSNDATO", "2005-04-01"}, {"GJELDER", "A"},
                  {"OMRADE", "Kjøkken"}, {"SAKSBEH", "ABC"}},
                V{{"TSNID", "T000002"}, {"VIRID", "V000002"}, {"TSNDATO", "2005-04-02"}, {"SAKSBEH", "XYZ"}}};
    else if (table == "NMKMHP")
        rows = {V{{"PLGID", "P000001"}, {"TSNID", "T000001"}, {"GJELDER", "Rengjøring av benk"}, {"FHVDATO", "2005-04-03"}}};
    else if (table == "NMKSAK")
        rows = {V{{"SAKAAR", "2005"}, {"SAKNR", "00007"}, {"REGDATO", "2005-01-15"}, {"TITTEL", "Skjenkebevilling Bodø"},
                  {"SAKSBEH", "ABC"}, {"VIRID", "V000001"}}};
    else if (table == "NMK01")
        rows = {V{{"AAR", "05"}, {"JRNLNR", "00012"}, {"REKV", "A00001"}, {"REGDATO", "2005-02-01"},
                  {"OVERSKRIFT", "Søknad"}, {"SAKSBEH", "ABC"}},
                V{{"AAR", "06"}, {"JRNLNR", "00002"}, {"REKV", "A00002"}, {"REGDATO", "2006-03-01"},
                  {"OVERSKRIFT", "Svar til bedrift"}, {"ARKSTED", "A00001"}, {"SAKSBEH", "XYZ"}}};
    else if (table == "NMK10")
        rows = {V{{"REKV", "A00001"}, {"NR", "0001"}, {"DATO", "2005-05-05"}, {"KONTAKT", "Telefon om lukt"},
                  {"STATUS", "U"}, {"SAKSBEH", "ABC"}}};
    else if (table == "NMK24")
        rows = {V{{"PRVID", "L000001"}, {"VIRID", "V000001"}, {"TATTUT", "2005-06-06"}}};
    else if (table == "NMKJR")
        rows = {V{{"PAAR", "05"}, {"JRNLNR", "0012"}, {"REKV", "A00001"}, {"PDATO", "2005-07-07"}, {"SAKSBEH", "ABC"},
                  {"OPPFOLGING", "P1"}},
                V{{"PAAR", "99"}, {"JRNLNR", "0345"}, {"REKV", "A00001"}, {"PDATO", "1999-01-02"}, {"SAKSBEH", "XYZ"}}};
    else if (table == "NMK50")
        rows = {V{{"T", "L"}, {"KODE", "P1"}, {"TEKST", "Drikkevannsprosjekt"}},
                V{{"T", "E"}, {"KODE", "P1"}, {"TEKST", "Feil kode"}}};
    // Each fixture row is put into the column order of the caller's field definitions, so it can
    // be written into a table with that layout.
    std::vector<std::vector<std::string>> out;
    for (const auto& r : rows) out.push_back(namedRow(fields, r));
    return out;
}

// One expected history: a label, the rights and files it runs with, and the rows the history
// select should return.
struct HistoryCase {
    const char* what;
    HistoryChoice choice;
    // Empty cells stay empty between the bars, as in the NMK24 row, which has no SAKSBEH or
    // REFERANSE. An unmatched left join shows as NULL, as for the 1999 lab series.
    std::vector<std::string> rows;   // "dato|saksbeh|id|gjelder", ordered by date and id
};

// The expected outcomes for the fixture rows. The full case has nine rows. Taking away the
// inspection and laboratory rights removes the Tilsyn, Pålegg, Lab and Labserie rows. Taking away
// all three area rights leaves only the contact row, because that select is never gated.
inline std::vector<HistoryCase> historyCases()
{
    HistoryChoice archiveOnly;
    archiveOnly.mhv = archiveOnly.lab = false;
    HistoryChoice noRights;
    noRights.mhv = noRights.arkiv = noRights.lab = false;
    return {
        {"every right", HistoryChoice{},
         {"1999-01-02|XYZ|Labserie      -19990345|NULL",
          "2005-01-15|ABC|Sak           -200500007|Skjenkebevilling Bodø",
          "2005-02-01|ABC|Arkiv          -0500012|Søknad",
          "2005-04-01|ABC|Tilsyn             -T000001|A Kjøkken",
          "2005-04-03|ABC|V/Pålegg       -T000001|Rengjøring av benk",
          "2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt",
          "2005-06-06||Lab           -L000001|",
          "2005-07-07|ABC|Labserie      -20050012|Drikkevannsprosjekt",
          "2006-03-01|XYZ|BedrArkiv          -0600002|Svar til bedrift"}},
        {"archive only", archiveOnly,
         {"2005-01-15|ABC|Sak           -200500007|Skjenkebevilling Bodø",
          "2005-02-01|ABC|Arkiv          -0500012|Søknad",
          "2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt",
          "2006-03-01|XYZ|BedrArkiv          -0600002|Svar til bedrift"}},
        {"no area rights", noRights, {"2005-05-05|ABC|Kontakt     -A000010001UABC|Telefon om lukt"}},
    };
}

// The open deadlines of inspection orders and archive cards, newest first.
inline std::string deadlinesSql()
{
    // Open deadlines from inspection orders and archive cards. For orders, frister takes frist,
    // falls back to fristfhv, and otherwise uses the date written in ctod. Only rows whose
    // deadline lies past that date and whose resdato still equals it are kept. Archive cards need
    // senest past that date, ferdig equal to it, and status other than 'B'. The key takes the
    // first nine characters, with the same "19"/"20" choice as the lab series. "order by 7" sorts
    // on frister, the seventh column.
    return
        "select 'Tilsyn' as Type, a.tsndato as dato,a.saksbeh,c.Rekv, c.navn,left(b.gjelder,80) as gjelder,\r\n"
        "iif(empty(b.frist),iif(empty(b.fristfhv),ctod('30.12.1899'),b.fristfhv), b.frist) as frister,\r\n"
        "b.resdato,left(a.tsnid,9) as key\r\n"
        "from nmkmhp b\r\n"
        "left join nmkmht a on a.tsnid=b.tsnid\r\n"
        "left join nmkadr c on a.virid=c.virid\r\n"
        "where iif(empty(b.frist),iif(empty(b.fristfhv),ctod('30.12.1899'),b.fristfhv), b.frist) > ctod('30.12.1899')\r\n"
        "and b.resdato = ctod('30.12.1899')\r\n"
        "\r\n"
        "union\r\n"
        "\r\n"
        "select 'Arkiv ' as Type,a.regdato as dato, a.saksbeh,a.rekv, c.navn, left(a.overskrift,80) as gjelder,\r\n"
        "a.senest as frister, a.ferdig as resdato,left(iif(a.aar>'70','19'+a.aar,'20'+a.aar)+a.jrnlnr,9) as key\r\n"
        "from nmk01 a\r\n"
        "left join nmkadr c on a.rekv=c.rekv\r\n"
        "where a.senest > ctod('30.12.1899') and (a.ferdig = ctod('30.12.1899')) and a.status <> 'B'\r\n"
        "order by 7 desc\r\n";
}

// One statement in the form its caller sends it, labelled by who sends it.
struct Statement {
    const char* from;   // who sends it
    std::string sql;
};

// The full list of statements the tests run through the provider, in order. Parameter markers are
// kept as each caller writes them: ?serie, plain ? and :pk_serie.
inline std::vector<Statement> programStatements()
{
    // Runs with every right and every file, since all flags default to true.
    HistoryChoice all;
    HistoryChoice archiveOnly;
    archiveOnly.mhv = archiveOnly.lab = false;
    HistoryChoice noRights;
    noRights.mhv = noRights.arkiv = noRights.lab = false;
    // Keeps every right but marks NMKMHP and NMK24 as missing. The Pålegg and NMK24 lab selects
    // drop out while the Tilsyn select remains.
    HistoryChoice fewFiles;
    fewFiles.nmkmhp = fewFiles.nmk24 = false;
    return {
        {"history, every right", historySql(all, "A00001", "V000001")},
        {"history, archive only", historySql(archiveOnly, "A00001", "V000001")},
        {"history, no area rights", historySql(noRights, "A00001", "V000001")},
        {"history, some tables missing", historySql(fewFiles, "A00001", "V000001")},
        {"deadlines", deadlinesSql()},
        {"stored report, addressees",
         "SELECT NMKADR.REKV, NMKADR.NAVN, NMKADR.POSTNR, NMKADR.VIRID FROM NMKADR"
         " WHERE  (Upper(REKV) like \"%001\")  AND  (Upper(navn+\" \"+navn2) like \"%BODØ%\")  AND "
         " ( (Bransje = \"11\") OR  (Bransje = \"12\") )  AND  (NMKADR.POSTNR like \"80%\") "},
        {"stored report, inspections",
         "SELECT NMKADR.NAVN, NMKMHT.TSNID, NMKMHT.TSNDATO, NMKMHT.GJELDER, NMKMHP.FRIST AS fr_utbedr, "
         "NMKMHP.FRISTFHV AS fr_uttal, NMKMHP.RESDATO AS resultat FROM NMKMHT "
         "LEFT JOIN NMKADR ON NMKADR.VIRID = NMKMHT.VIRID LEFT JOIN NMKMHP ON NMKMHP.TSNID = NMKMHT.TSNID"
         " WHERE  (NMKMHT.TSNDATO BETWEEN CTOD('03.01.2005') AND CTOD('04.01.2005'))  AND "
         " (Upper(NMKMHT.Omrade)  = \"KJØKKEN\") "},
        {"stored report, archive cards",
         "SELECT NMK01.AAR, NMK01.JRNLNR, NMK01.OVERSKRIFT, NMK01.FRIST AS frist FROM NMK01"
         " WHERE  (NMK01.AAR=\"05\")  AND  (NMK01.FRIST= CTOD('03.15.2005'))  AND  (NMK01.InnUt = \"I\") "},
        {"NACE dialog", "SELECT KODE, TEKST FROM NMKNACE  WHERE UPPER(TEKST) LIKE \"%FISK%\"  ORDER BY KODE "},
        {"NACE dialog, no text", "SELECT KODE, TEKST FROM NMKNACE  ORDER BY TEKST "},
        {"lab lookup, analyses",
         "select tabid,kode,tekst,left(plsu,8) as benevning,\r\nsubstr(plsu,9,5) as format, \r\n"
         "left(diverse,5) as deteksjon\r\nfrom nmk50 where t='E' \r\n"},
        {"lab lookup, materials", "select tabid,kode,tekst from nmk50 where t='D' "},
        {"lab lookup, limits", "select * from nmk66"},
        {"lab lookup, projects", "select kode,tekst from nmk50 where t='L' order by 2"},
        {"lab lookup, set-ups",
         "select kode,tekst,left(plsu,25) as norm, substr(plsu,26,1) as type from nmk50 where t='J' \r\norder by 2"},
        {"transfer, series in work",
         "select distinct nmkjr.pk_serie,nmkjr.paar,nmkjr.jrnlnr,nmkjr.besvart,nmkjr.svardato,\r\n"
         "  nmkjr.svarbrev,nmkjr.antsvar,nmkjr.faktura,nmkjr.rekv,nmkjr.kunde,nmkjr.faktaddr,nmkadr.faktaddr as adrfakt\r\n"
         " from nmkjr\r\n"
         "  inner join nmk21 on (nmk21.paar=nmkjr.paar) and (nmkjr.jrnlnr=nmk21.jrnlnr)\r\n"
         "  left join nmkadr on (nmkadr.rekv=nmkjr.rekv)\r\n"
         "order by nmkjr.paar,nmkjr.jrnlnr\r\n"},
        {"result history, place and material",
         "select a.rekv, b.materiale, b.sted from nmkjr a left join nmk2005 b on a.paar=b.paar and a.jrnlnr=b.jrnlnr "
         " where a.paar='05' and a.Jrnlnr='0012' and b.prvnr='001' union \r"
         "select a.rekv, b.materiale, b.sted from nmkjr a left join nmk21 b on a.paar=b.paar and a.jrnlnr=b.jrnlnr "
         " where a.paar='05' and a.Jrnlnr='0012' and b.prvnr='001'"},
        {"result history, 45 selects", trendSql({"NMK2005", "NMK2008", "NMK21"}, "A00001", "01", "MELK", "PH")},
        {"case picker",
         "SELECT SAKNR,TITTEL,REGDATO,SAKAAR, KFelles, KFAG, KTILLEGG FROM NMKSAK WHERE SAKAAR LIKE \"2005\" \r\n"
         " AND UPPER(TITTEL) LIKE \"%VANN%\" \r\n ORDER BY SAKAAR DESC;SAKNR \r\n"},
        {"case picker, every year",
         "SELECT SAKNR,TITTEL,REGDATO,SAKAAR, KFelles, KFAG, KTILLEGG FROM NMKSAK WHERE SAKAAR LIKE \"%\" \r\n"
         " ORDER BY REGDATO \r\n"},
        {"reply letter, office name", "select tekst as Kontor from nmk50 where t='*' and kode='KONNAV'"},
        {"reply letter, series",
         "SELECT j.pk_serie, j.paar, j.jrnlnr, j.paar + '/' + j.jrnlnr AS serie, k.navn AS listenavn, k.adresse, "
         "k.postnr AS fk_postnr, p.poststed, j.besvart AS status, r.navn AS snavn, "
         "IIF(EMPTY(SUBSTR(r.divdata, 43, 1)), 'B', SUBSTR(r.divdata, 43, 1)) AS lang, j.pdato AS mottatt, "
         "j.startdato, j.svardato, j.tekst AS merknad, j.ordre, s1.tekst AS sbnavn, s1.plsu AS sbstilling, "
         "s1.merknad AS sbsign, IIF(j.besvart = 'F', 'NMK20' + j.paar, 'NMK21  ') AS pfil "
         "FROM nmkjr j LEFT JOIN nmkadr k ON k.rekv = IIF(EMPTY(j.kunde), j.rekv, j.kunde) "
         "LEFT JOIN nmk52 p ON p.postnr = k.postnr LEFT JOIN nmkadr r ON r.rekv = j.rekv "
         "LEFT JOIN nmk50 s1 ON s1.t = 'S' AND s1.kode = j.saksbeh1 WHERE j.pk_serie = ?serie"},
        {"reply letter, samples",
         "SELECT p.pk_prove, p.paar, p.jrnlnr, p.prvnr, p.parnr, p.paar + '/' + p.jrnlnr + '-' + p.prvnr AS serie, "
         "p.materiale, d.tekst AS prodtekst, p.tattdato, p.referanse, p.ident, p.sted, f.tekst AS opprinn, "
         "s.tekst AS punkt, p.merknad FROM nmk2008 p LEFT JOIN nmk50 d ON d.t = 'D' AND d.kode = p.materiale "
         "LEFT JOIN nmk50 f ON f.t = 'F' AND f.kode = p.regkode LEFT JOIN nmk60 s ON s.sted = p.sted AND s.rekv = ? "
         "WHERE p.paar = ? AND p.jrnlnr = ? AND p.parnr = '0'"},
        {"reply letter, results", replyResultsSql("nmk2008", "086513")},
        {"reply letter, copies",
         "SELECT a.navn AS listenavn, a.adresse AS postadr, a.postnr AS fk_postnr, p.poststed FROM nmkjr j "
         "JOIN nmkadr a ON a.rekv = j.kopitil1 LEFT JOIN nmk52 p ON p.postnr = a.postnr WHERE j.pk_serie = :pk_serie "
         "UNION SELECT a.navn, a.adresse, a.postnr, p.poststed FROM nmkjr j "
         "JOIN nmkadr a ON a.rekv = j.kopitil2 LEFT JOIN nmk52 p ON p.postnr = a.postnr WHERE j.pk_serie = :pk_serie "
         "UNION SELECT a.navn, a.adresse, a.postnr, p.poststed FROM nmkjr j JOIN nmk55 c ON c.rekv = j.rekv "
         "JOIN nmkadr a ON a.rekv = c.kopitil LEFT JOIN nmk52 p ON p.postnr = a.postnr WHERE j.pk_serie = :pk_serie"},
        {"named report, fixed data",
         "select tekst,b.navn from nmk50 \r\nleft join nmkadr b on b.rekv=tekst\r\nwhere kode='KONTOR' and t='*'"},
    };
}

} // namespace zv::sql::test
