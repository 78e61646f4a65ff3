// The titles users see for the fields of the dictionary's tables: the column
// titles of lists, tabs and find dialogs and the labels of the search panels.
// A field's title is the one its table gives it; the common titles serve the
// fields that mean the same in every table that has them. The labels of the
// record windows are taken where those windows name a field.
#include "zvTableConst.h"

#include "db/DataSet.h"
#include "db/TableDataSet.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

// Pairs a name with its UTF-8 text. kCommon and TableTitles use it for field and title.
// kTableTitles reuses it with `field` holding a dictionary table name and `title` naming the
// table's rows, and TableTitle compares that member with TableDef::name.
struct Title {
    // In kCommon the name must already be upper case. CommonTitles stores it as written and
    // FieldTitle looks it up with a trimmed, upper-cased key, so a kCommon entry in small letters
    // would never be found. In TableTitles any case works, because OwnTitles upper-cases it.
    const char* field;
    const char* title;  // UTF-8
};

// One table's own titles. OwnTitles keys them by `table`, and FieldTitle compares that with the
// name of the TableDef found for a file, not with the file name itself. A table missing here falls
// back to kCommon for every field.
struct TableTitles {
    const char* table;  // as the dictionary names it
    // A field listed here wins over kCommon for this table; a field not listed takes the common
    // title.
    std::vector<Title> titles;
};

// Fields that mean the same wherever they stand.
const Title kCommon[] = {
    {"AAR", "År"},
    {"ACTION", "Handling"},
    {"ADR2", "Besøksadresse"},
    {"ADRESSAT", "Adressat"},
    {"ADRESSE", "Adresse"},
    {"AKID", "Avtalegruppe"},
    {"AKTIV", "Aktiv"},
    {"AKTIVITET", "Aktivitet"},
    {"AKTIVTET", "Aktivitet"},
    {"AN11", "Analyse 1"},
    {"AN12", "Analyse 2"},
    {"AN13", "Analyse 3"},
    {"AN14", "Analyse 4"},
    {"AN15", "Analyse 5"},
    {"AN16", "Analyse 6"},
    {"AN17", "Analyse 7"},
    {"AN18", "Analyse 8"},
    {"AN19", "Analyse 9"},
    {"AN20", "Analyse 10"},
    {"AN21", "Analyse 11"},
    {"AN22", "Analyse 12"},
    {"AN23", "Analyse 13"},
    {"AN24", "Analyse 14"},
    {"AN25", "Analyse 15"},
    {"ANALYSE", "Analyse"},
    {"ANAMNESE", "Anamnese"},
    {"ANDATO", "Analysedato"},
    {"ANNENBEH", "Annen behandling"},
    {"ANTALL", "Antall"},
    {"ANTDOK", "Antall dok."},
    {"ANTHUS", "Antall hus"},
    {"ANTPERS", "Antall personer"},
    {"ANTSVAR", "Antall svar"},
    {"ANTUKER", "Antall uker"},
    {"ARB11", "Analyse 1"},
    {"ARB12", "Analyse 2"},
    {"ARB13", "Analyse 3"},
    {"ARB14", "Analyse 4"},
    {"ARB15", "Analyse 5"},
    {"AREAL", "Areal"},
    {"ARKANG", "Prøvemateriale arkiv"},
    {"ARKSAK", "Arkivkode"},
    {"ARKSTED", "Bedriftsarkiv"},
    {"ARKTYP", "Gjelder tidl."},
    {"ARR_FLD", "Reservefelt"},
    {"ASBEST", "Asbest"},
    {"ASBSTM", "Asbest merknad"},
    {"ATTENTION", "Attn."},
    {"ATTN", "Attn."},
    {"AUTNR", "Autorisasjonsnr."},
    {"AUTOAVTALE", "Automatisk avtale"},
    {"AUTOINS", "Neste inspeksjon"},
    {"AUTOREV", "Neste revisjon"},
    {"AVLOP", "Avløp"},
    {"AVSENDER", "Avsender"},
    {"AVSTAND", "Avstand"},
    {"AVTID", "Avtale-id"},
    {"BBSID", "Melding-id"},
    {"BEDAV", "Bedømt av"},
    {"BEKREFTET", "Bekreftet"},
    {"BELOP", "Beløp"},
    {"BENEVN", "Benevning"},
    {"BESKR", "Beskrivelse"},
    {"BESOKADR", "Besøksadresse"},
    {"BESOKNR", "Besøk postnr."},
    {"BESOKSTED", "Besøk poststed"},
    {"BESVART", "Besvart"},
    {"BETALT", "Betalt"},
    {"BMVA", "Mva-pliktig"},
    {"BNR", "Bruksnr."},
    {"BRANKODE", "Bransje"},
    {"BRANSJE", "Bransje"},
    {"BREVAAR", "Brevår"},
    {"BREVNR", "Brevnr."},
    {"BRUKES", "Brukes"},
    {"DAGLIG", "Daglig"},
    {"DATO", "Dato"},
    {"DELARKIV", "Delarkiv"},
    {"DELTA", "Endringer"},
    {"DERESREF", "Deres ref."},
    {"DETGRENSE", "Det.grense"},
    {"DISTRIB", "Distribusjon"},
    {"DISTRIKT", "Distrikt"},
    {"DIVDATA", "Diverse data"},
    {"DIVERSE", "Diverse"},
    {"DOK", "Dok.nr."},
    {"DOKDATO", "Dok.dato"},
    {"DYR", "Dyr"},
    {"EDITOR", "Redigert med"},
    {"EGETUTTAK", "Eget uttak"},
    {"EIER", "Eier"},
    {"EKSTERN", "Ekstern"},
    {"EKSTRA", "Ekstra"},
    {"EMNE", "Emne"},
    {"ENDRET", "Endret"},
    {"ENDRETAV", "Endret av"},
    {"ENDSUM", "Totalsum"},
    {"EOS", "EØS-land"},
    {"EOS_NR", "EØS-nr."},
    {"EPOST", "E-post"},
    {"ETABLERT", "Etablert"},
    {"EVENT", "Hendelse"},
    {"EXT", "Filtype"},
    {"F01", "Navn"},
    {"F02", "Navn 2"},
    {"F03", "Adresse"},
    {"F04", "Postnr."},
    {"FAKTADDR", "Fakturaadressat"},
    {"FAKTNR", "Fakturanr."},
    {"FAKTSEND", "Faktura sendes"},
    {"FAKTURA", "Betaling"},
    {"FE", "Fe"},
    {"FEP", "E-post"},
    {"FERDIG", "Etterkommet"},
    {"FERGETID", "Fergetid"},
    {"FHVDATO", "Forhåndsvarslet"},
    {"FID", "Faktura-id"},
    {"FIELDS", "Felter"},
    {"FILNAVN", "Filnavn"},
    {"FNR", "Fakturanr."},
    {"FOMD", "Fra og med"},
    {"FORBRUK", "Forbruk"},
    {"FORETAK", "Foretaksnr."},
    {"FORK", "Forkortelse"},
    {"FRAID", "Fra id"},
    {"FRAKL", "Fra kl."},
    {"FRATEXT", "Fra tekst"},
    {"FRAUSRID", "Fra"},
    {"FREQ", "Hyppighet"},
    {"FREQINS", "Hyppighet inspeksjon"},
    {"FREQREV", "Hyppighet revisjon"},
    {"FRIST", "Frist"},
    {"FRISTFHV", "Frist forhåndsvarsel"},
    {"GJELDER", "Gjelder"},
    {"GNR", "Gårdsnr."},
    {"GODKJNR", "Godkjenningsnr."},
    {"GODKJTIL", "Begrenset til"},
    {"GRADERT", "Gradert"},
    {"GRADTYPE", "Graderingstype"},
    {"GRUPPE", "Gruppe"},
    {"HAKSEPT", "Øvre akseptabel"},
    {"HNORMAL", "Øvre normal"},
    {"HOYDE", "Høyde"},
    {"ID", "Id"},
    {"IDENT", "Identifikasjon"},
    {"IKMAT", "Internkontroll mat"},
    {"IKONT", "Har int.kontroll"},
    {"IMPDATO", "Importdato"},
    {"IMPID", "Import-id"},
    {"IMVID", "Varelinje-id"},
    {"INITIAL", "Initialer"},
    {"INN", "Inn"},
    {"INNUT", "Type dokument"},
    {"INSPDEL", "Inspeksjon"},
    {"INSPSTED", "Type virksomhet"},
    {"JERN", "Jern"},
    {"JERNM", "Jern merknad"},
    {"JRNLNR", "Journalnr."},
    {"KAPASITET", "Kapasitet"},
    {"KATEGORIER", "Kategorier"},
    {"KEYVAL", "Nøkkel"},
    {"KFAG", "Fagklasse"},
    {"KFELLES", "Fellesklasse"},
    {"KILO", "Kilo"},
    {"KJEDE", "Kjede"},
    {"KL", "Kl."},
    {"KLASSE", "Klasse"},
    {"KLOKKEN", "Klokken"},
    {"KNFID", "Konferanse"},
    {"KNR", "Konto-id"},
    {"KODE", "Kode"},
    {"KOMMUNE", "Kommune"},
    {"KOMMUNENR", "Kommunenr."},
    {"KONKL", "Konklusjon"},
    {"KONR", "Post-id"},
    {"KONTAKT", "Kontaktperson"},
    {"KONTO", "Konto"},
    {"KOORD", "Koordinatsystem"},
    {"KOPIADR1", "Kopi til"},
    {"KOPIADR2", "Kopi til (2)"},
    {"KOPIER", "Kopier"},
    {"KOPITIL", "Kopi til"},
    {"KOPITIL1", "Kopi til"},
    {"KOPITIL2", "Kopi til (2)"},
    {"KORROSJON", "Korrosjon"},
    {"KORTTEKST", "Korttekst"},
    {"KTILLEGG", "Tilleggsklasse"},
    {"KUNDE", "Kunde"},
    {"KUNDEID", "Kunde"},
    {"KVALITET", "Kvalitet"},
    {"KVANTUM", "Kvantum"},
    {"LABDEL", "Laboratorium"},
    {"LABID", "Lab"},
    {"LABNR", "Labnr."},
    {"LAKSEPT", "Nedre akseptabel"},
    {"LAND", "Land"},
    {"LANG", "Språk"},
    {"LEST", "Lest"},
    {"LEVERAND", "Leverandør"},
    {"LEVRNR", "Leverandørnr."},
    {"LINKID", "Tilknyttet"},
    {"LNORMAL", "Nedre normal"},
    {"LSNUMMER", "Ls.nummer"},
    {"MATERIALE", "Materiale"},
    {"MENGDE", "Mengde"},
    {"MEREDATA", "Mer data"},
    {"MERKENR", "Merkenr."},
    {"MERKET", "Merket"},
    {"MERKNAD", "Merknad"},
    {"MHDID", "Undersøkelse-id"},
    {"MIDDEL", "Virkemiddel"},
    {"MND", "Måned"},
    {"MOBIL", "Mobil"},
    {"MODULE", "Modul"},
    {"MOTTATT", "Mottatt"},
    {"MVA", "Mva"},
    {"NACE", "NACE-kode"},
    {"NAVN", "Navn"},
    {"NAVN1", "Navn"},
    {"NAVN2", "Navn 2"},
    {"NESTE", "Neste"},
    {"NORD", "Nord"},
    {"NORMER", "Normer"},
    {"NR", "Nr."},
    {"NUMMER", "Org.nr."},
    {"OANNET", "Annet"},
    {"OBJEKT", "Objekt"},
    {"OBJTEKST", "Objekttekst"},
    {"OBJTYPE", "Objekttype"},
    {"OBS", "Obs-dato"},
    {"OHMANGEL", "Hygieniske mangler"},
    {"OINGRSAM", "Ingredienser"},
    {"OMERKPRE", "Merking"},
    {"OMRADE", "Område"},
    {"OMSETN2", "Omsetning"},
    {"OPP1", "Oppsett 1"},
    {"OPP2", "Oppsett 2"},
    {"OPP3", "Oppsett 3"},
    {"OPPBEVAR", "Oppbevares"},
    {"OPPDRAG", "Oppdrag"},
    {"OPPFOLGING", "Prosjekt"},
    {"OPPRINN", "Opprinnelse"},
    {"OPPSETT", "Oppsett"},
    {"ORDRE", "Ordre"},
    {"ORDREID", "Ordre-id"},
    {"ORG_ANID", "Opprinnelig analyse"},
    {"ORG_MATID", "Opprinnelig materiale"},
    {"ORG_VIRID", "Opprinnelig adressat"},
    {"OST", "Øst"},
    {"OVER", "Overskrift"},
    {"OVERSKRIFT", "Overskrift"},
    {"PAAR", "År"},
    {"PARNR", "Parallell"},
    {"PDATO", "Mottatt"},
    {"PERIODE", "Periode"},
    {"PK_PROVE", "Prøve-id"},
    {"PK_PUNKT", "Punkt-id"},
    {"PK_SERIE", "Serie-id"},
    {"PK_US", "Resultat-id"},
    {"PLANLAGT", "Planlagt"},
    {"PLASS", "Plass"},
    {"PLAST", "Plast"},
    {"PLASTM", "Plast merknad"},
    {"PLGID", "Pålegg-id"},
    {"PLSU", "Tillegg"},
    {"POPUP", "Påminnelse"},
    {"POSTADR", "Postadresse"},
    {"POSTGV", "Postgiro"},
    {"POSTNR", "Postnr."},
    {"POSTSTED", "Poststed"},
    {"PRAKSIS", "Praksis"},
    {"PRESEDENS", "Presedens"},
    {"PRIMARK", "I bedriftsmappe"},
    {"PRIS", "Pris"},
    {"PRIVAT", "Privat"},
    {"PROD", "Produksjon"},
    {"PRODLAND", "Produksjonsland"},
    {"PRODUKT", "Produkt"},
    {"PRODUSENT", "Produsent"},
    {"PRONR", "Prøvenr."},
    {"PROSEDYRE", "Prosedyre"},
    {"PROSJEKT", "Prosjekt"},
    {"PRVID", "Prøve-id"},
    {"PRVNR", "Prøvenr."},
    {"PRVTYPE", "Prøvetype"},
    {"RABATT", "Rabatt"},
    {"RAPID", "Rapport-id"},
    {"REAKSJON", "Reaksjon"},
    {"REFERANSE", "Referanse"},
    {"REFTIL", "Referanse til"},
    {"REGDATO", "Reg. dato"},
    {"REGKODE", "Reg.kode"},
    {"REKV", "Kode"},
    {"REPRESENT", "Representant"},
    {"RESDATO", "Resultatdato"},
    {"RESERVBEH", "Reservebehandling"},
    {"RESERVE", "Reserve"},
    {"RESULT", "Resultat"},
    {"RESULTAT", "Resultat"},
    {"RNUMMER", "R-nummer"},
    {"RSKID", "Rundskriv-id"},
    {"SAKAAR", "Saksår"},
    {"SAKNR", "Saksnr."},
    {"SAKSBEH", "Saksbehandler"},
    {"SAKSBEH1", "Saksbehandler 1"},
    {"SAKSBEH2", "Saksbehandler 2"},
    {"SEC", "Sekunder"},
    {"SENEST", "Frist"},
    {"SERIE", "Serie"},
    {"SIFFNR", "Siffernr."},
    {"SIGNATUR", "Signatur"},
    {"SIGNFIL", "Signaturfil"},
    {"SISTE", "Siste"},
    {"SISTEDOK", "Siste dok."},
    {"SISTEID", "Siste id"},
    {"SKJDAGER", "Skjæredager"},
    {"SLAKT", "Slakteri"},
    {"SNTAKT", "Aktivitet"},
    {"SNTBRAN", "Bransje"},
    {"SPRACHE", "Språk"},
    {"SQLID", "Rapport-id"},
    {"SRV11", "Svar 1"},
    {"SRV12", "Svar 2"},
    {"SRV13", "Svar 3"},
    {"SRV14", "Svar 4"},
    {"SRV15", "Svar 5"},
    {"SSQL", "SQL-tekst"},
    {"STARTAAR", "Startår"},
    {"STARTDATO", "Startdato"},
    {"STARTKL", "Start kl."},
    {"STASJON", "Stasjon"},
    {"STATUS", "Status"},
    {"STATUSDATO", "Statusdato"},
    {"STDSVAR", "Standardsvar"},
    {"STED", "Sted"},
    {"STEDFORT", "Stedfortreder"},
    {"STILLING", "Stilling"},
    {"STYRER", "Styrer"},
    {"SUM", "Sum"},
    {"SV11", "Svar 1"},
    {"SV12", "Svar 2"},
    {"SV13", "Svar 3"},
    {"SV14", "Svar 4"},
    {"SV15", "Svar 5"},
    {"SV16", "Svar 6"},
    {"SV17", "Svar 7"},
    {"SV18", "Svar 8"},
    {"SV19", "Svar 9"},
    {"SV20", "Svar 10"},
    {"SV21", "Svar 11"},
    {"SV22", "Svar 12"},
    {"SV23", "Svar 13"},
    {"SV24", "Svar 14"},
    {"SV25", "Svar 15"},
    {"SVAR", "Svar"},
    {"SVARBREV", "Svarbrev"},
    {"SVARDATO", "Svardato"},
    {"SVARID", "Svar på"},
    {"SYKDKODE", "Sykdomskode"},
    {"SYKDOM", "Sykdom"},
    {"T", "Type"},
    {"TABELL", "Tabell"},
    {"TABID", "Id"},
    {"TARIFFNR", "Tariffnr."},
    {"TATTAV", "Tatt av"},
    {"TATTDATO", "Tatt dato"},
    {"TATTKL", "Tatt kl."},
    {"TATTUT", "Tatt ut"},
    {"TEKST", "Tekst"},
    {"TELEFAX", "Telefaks"},
    {"TELEFON", "Telefon"},
    {"TELEFON2", "Mobil"},
    {"TIDLAAR", "Tidl. år"},
    {"TIDLNR", "Tidl. nr."},
    {"TIDSPKT", "Tidspunkt"},
    {"TILDELT", "Tildelt"},
    {"TILID", "Til id"},
    {"TILKL", "Til kl."},
    {"TILKNYTTET", "Tilknyttet"},
    {"TILNMV", "Tilknyttet vannverk"},
    {"TILSYNST", "Tilsynstype"},
    {"TILTEXT", "Til tekst"},
    {"TILUSRID", "Til"},
    {"TITTEL", "Tittel"},
    {"TOMD", "Til og med"},
    {"TOMDATO", "Til dato"},
    {"TSNDATO", "Tilsynsdato"},
    {"TSNID", "Tilsyn-id"},
    {"TSNPLK", "Tilsynspliktig"},
    {"TYPE", "Type"},
    {"TYPEKNTRL", "Type kontroll"},
    {"TYPELISTE", "Type liste"},
    {"UEHID", "Underenhet"},
    {"UKE", "Uke"},
    {"UKJENT", "Ukjent"},
    {"UKJENTM", "Ukjent merknad"},
    {"UNDERARB", "Under arbeid"},
    {"UNNTATT", "U.off."},
    {"UNNTREF", "Hjemmel"},
    {"USID", "Analyse-id"},
    {"USIKK", "Usikkerhet"},
    {"USRID", "Bruker"},
    {"UT", "Ut"},
    {"UTFORT", "Utført"},
    {"UTFORTAV", "Utført av"},
    {"UTLAANDATO", "Utlånt dato"},
    {"UTLAANSB", "Utlånt til"},
    {"UTM_NORD", "UTM nord"},
    {"UTM_OST", "UTM øst"},
    {"UTM_VV_NOR", "UTM vannverk nord"},
    {"UTM_VV_OST", "UTM vannverk øst"},
    {"UTM_W_NORD", "UTM brønn nord"},
    {"UTM_W_OST", "UTM brønn øst"},
    {"UTTAK", "Uttak"},
    {"V1", "Vurdering 1"},
    {"V2", "Vurdering 2"},
    {"V3", "Vurdering 3"},
    {"V4", "Vurdering 4"},
    {"V5", "Vurdering 5"},
    {"VANNFORS", "Vannforsyning"},
    {"VANNVERK", "Vannverk"},
    {"VARE", "Vare"},
    {"VAREPARTI", "Vareparti"},
    {"VARSEL", "Varsel"},
    {"VEDTAK", "Vedtak"},
    {"VEDTDATO", "Vedtaksdato"},
    {"VEILNORM", "Veiledende norm"},
    {"VEKT", "Vekt"},
    {"VERSJON", "Versjon"},
    {"VETERIN", "Veterinær"},
    {"VETNR", "Veterinærnr."},
    {"VIRID", "Adressat-id"},
    {"VLF_FLD", "Reservefelt"},
    {"VLNR", "Vare-id"},
    {"VNR", "Linje-id"},
    {"VRSLDATO", "Varseldato"},
    {"VURD1", "Vurdering 1"},
    {"VURD2", "Vurdering 2"},
    {"VURD3", "Vurdering 3"},
    {"VURD4", "Vurdering 4"},
    {"VURD5", "Vurdering 5"},
    {"VURDAV", "Lest/vurdert av"},
    {"VURDERING", "Vurdering"},
};

// The titles a table gives its fields where they differ from the common ones.
const TableTitles kTables[] = {
    {"NMKAUDIT", {{"ID", "Post-id"}, {"KEYVAL", "Nøkkelverdi"}}},
    {"NMKLANG", {{"FRATEXT", "Tekst"}, {"TILTEXT", "Oversettelse"}}},
    {"NMKORDRE", {{"LINKID", "Adressat-id"}, {"UTFORT", "Utført dato"}}},
    {"NMK2M4", {{"ID", "Post-id"}}},
    {"NMK27", {{"PRVNR", "Prøvenr."}}},
    {"NMK20", {{"REKV", "Rekvirent"}, {"STED", "Uttakssted"}}},
    {"NMK21", {{"REKV", "Rekvirent"}, {"STED", "Uttakssted"}}},
    {"NMK85", {{"REKV", "Kunde"}, {"AAR", "Fakturaår"}, {"PAAR", "Serieår"}}},
    {"NMKJR", {{"REKV", "Rekvirent"}, {"PDATO", "Mottatt"}, {"TEKST", "Merknad"}, {"ATTENTION", "Attn."}}},
    {"NMKK51", {{"REKV", "Adressat"}, {"NAVN", "Navn"}}},
    {"NMKK50", {{"T", "Type"}, {"KODE", "Kode"}}},
    {"NMK241", {{"ANALYSE", "Analyse"}, {"PLASS", "Plass"}}},
    {"NMK24", {{"AAR", "År"}, {"STED", "Uttakssted"}, {"SAKSBEH", "Saksbehandler"}, {"VIRID", "Adressat"},
               {"KUNDEID", "Kunde"}, {"LINKID", "Tilknyttet"}, {"MATERIALE", "Materiale"}}},
    {"NMKMHV", {{"KONTAKT", "Kontaktperson"}}},
    {"NMKMHT", {{"VIRID", "Adressat"}}},
    {"NMKMHD", {{"KODE", "Undersøkelse"}, {"GJELDER", "Gjelder"}}},
    {"NMKMHP", {{"GJELDER", "Gjelder"}, {"FRIST", "Frist"}}},
    {"NMKMHR", {{"OVER", "Overskrift"}}},
    {"NMK84", {{"AAR", "År"}}},
    {"NMK6301", {{"ATTENTION", "Attn."}}},
    {"NMKVEDL", {{"JRNLNR", "Journalnr."}}},
    {"NMK50", {{"T", "Type"}, {"KODE", "Kode"}, {"KORTTEKST", "Korttekst"}, {"TEKST", "Tekst"},
               {"PLSU", "Tillegg"}, {"TABID", "Id"}}},
    {"NMK52", {{"POSTNR", "Postnr."}, {"KOMMUNENR", "Kommunenr."}}},
    {"NMK54", {{"REKV", "Adressat"}, {"TELEFON", "Direkte telefon"}}},
    {"NMK55", {{"REKV", "Adressat"}}},
    {"NMK56", {{"REKV", "Adressat"}, {"NAVN1", "Navn 1"}}},
    {"NMK57", {{"REKV", "Kode"}, {"DATO", "Sist sendt"}, {"ADRESSE", "E-postadresse"}}},
    {"NMK60", {{"STED", "Sted"}, {"TEKST", "Uttakssted"}}},
    {"NMK61", {{"STED", "Sted"}}},
    {"NMK64", {{"KODE", "Oppsettkode"}}},
    {"NMK10", {{"NR", "Nr."}, {"KONTAKT", "Kontakt"}}},
    {"NMK14", {{"KONTAKT", "Kontakt"}}},
    {"NMKADR", {{"REKV", "Kode"}, {"KONTAKT", "Kontakt"}}},
    {"NMKAVT", {{"KONTAKT", "Kontaktperson"}, {"VIRID", "Adressat"}}},
    {"NMKBBS", {{"LEST", "Lest av"}}},
    {"NMKFTS", {{"VIRID", "Adressat"}}},
    {"NMKIMP", {{"VIRID", "Adressat"}}},
    {"NMKINI", {{"DATO", "Dato"}}},
    {"NMKLAND", {{"KODE", "Landkode"}}},
    {"NMKSAK", {{"VIRID", "Adressat"}, {"REGDATO", "Reg. dato"}}},
    {"NMKUSR", {{"NAVN", "Navn"}}},
    {"NMK01", {{"REKV", "Til/Fra"}, {"STATUS", "Status"}, {"FRIST", "Dato"}}},
    {"NMK12", {{"DATO", "Fra dato"}, {"MERKNAD", "Grunnlag"}}},
    {"NMKRAP", {{"OVER", "Overskrift"}}},
    {"NMK3500", {{"STED", "Sted"}}},
    {"NMK3600", {{"STED", "Sted"}}},
    {"NMKUEH", {{"NAVN", "Underenhet"}, {"VIRID", "Adressat"}}},
    {"BRIADR", {{"ADRESSE", "Adresse"}}},
    {"RUNDSKRV", {{"f01", "Navn"}}},
    {"NMKRSKRV", {{"VIRID", "Adressat"}}},
    {"NMKRSKRVMAIL", {{"VIRID", "Adressat"}}},
    {"NMKFAKT", {{"VIRID", "Adressat"}, {"DATO", "Fakturadato"}}},
    {"NMKVARER", {{"BELOP", "Beløp"}}},
    {"NMKVARL", {{"VARE", "Vare"}}},
    {"NMKKONTO", {{"BESKR", "Beskrivelse"}}},
    {"NMKKONOVER", {{"FID", "Faktura-id"}}},
    {"NMKNACE", {{"KODE", "NACE-kode"}}},
    {"NMKSQL", {{"NAVN", "Navn"}, {"SSQL", "SQL-tekst"}}},
    {"SQLEXTRA", {{"Fork", "Forkortelse"}}},
    {"NMKADEF", {{"KODE", "Kode"}}},
    {"NMKARB", {{"GJELDER", "Gjelder"}}},
};

// What the rows of each table are.
const Title kTableTitles[] = {
    {"NMKAUDIT", "Endringslogg"},
    {"NMKLANG", "Språkelementer"},
    {"NMKORDRE", "Ordrer"},
    {"NMK2M4", "Endringer i serier"},
    {"NMKKOPI", "Kopimottakere"},
    {"NMK27", "Analyseresultater"},
    {"NMK20", "Prøver"},
    {"NMK66", "Grenseverdier"},
    {"NMKEVENT", "Hendelser"},
    {"NMK85", "Fakturalinjer"},
    {"NMK21", "Prøver"},
    {"NMKJR", "Laboratorieserier"},
    {"NMKK51", "Adressatkobling"},
    {"NMKK50", "Kodekobling"},
    {"NMK241", "Analyser"},
    {"NMK24", "Prøver"},
    {"NMKMHV", "Tilsynsobjekter"},
    {"NMKMHT", "Tilsyn"},
    {"NMKMHD", "Undersøkelser"},
    {"NMKMHP", "Pålegg og vedtak"},
    {"NMKMHR", "Tilsynsdokumenter"},
    {"NMK84", "Aktivitetstall"},
    {"NMK6301", "Ukeaktiviteter"},
    {"NMKVEDL", "Vedlegg"},
    {"NMK50", "Koder"},
    {"NMK52", "Postnumre"},
    {"NMK54", "Kontaktpersoner"},
    {"NMK55", "Faste kopimottakere"},
    {"NMK56", "Vannverk"},
    {"NMK57", "Oppdragsgivere online"},
    {"NMK60", "Uttakssteder"},
    {"NMK61", "Prøveplan"},
    {"NMK64", "Analyseoppsett"},
    {"NMK10", "Kontakter"},
    {"NMK14", "Tilsynsoppføringer"},
    {"NMKADR", "Adressater"},
    {"NMKAVT", "Avtaler"},
    {"NMKBBS", "Meldinger"},
    {"NMKFTS", "Tilsynsfrekvenser"},
    {"NMKIMP", "Importkontroller"},
    {"NMKIMV", "Varelinjer"},
    {"NMKINI", "Brukeroppføringer"},
    {"NMKLAND", "Land"},
    {"NMKSAK", "Saker"},
    {"NMKUSR", "Brukere"},
    {"NMK01", "Arkivkort"},
    {"NMK12", "Statushistorikk"},
    {"NMKRAP", "Tilsynsrapporter"},
    {"NMK3500", "Leveranser"},
    {"NMK3600", "Funn"},
    {"NMKUEH", "Underenheter"},
    {"BRIADR", "Foretak"},
    {"RUNDSKRV", "Mottakere"},
    {"NMKRSKRV", "Sendte rundskriv"},
    {"NMKRSKRVMAIL", "Rundskriv sendt med e-post"},
    {"NMKFAKT", "Fakturaer"},
    {"NMKVARER", "Fakturalinjer"},
    {"NMKVARL", "Varer"},
    {"NMKKONTO", "Kontoer"},
    {"NMKKONOVER", "Kontooversikt"},
    {"NMKNACE", "NACE-koder"},
    {"NMKSQL", "Rapporter"},
    {"SQLEXTRA", "Forkortelser"},
    {"NMKADEF", "Arbeidslister"},
    {"NMKARB", "Arbeidsliste"},
    {"ZORJR", "Laboratorieserier"},
    {"ZOR50", "Koder"},
    {"ZOR51", "Adressater"},
};

using TitleMap = QHash<QString, QString>;

// Maps each upper-case field name to its common title. It is built once from kCommon on the first
// call and shared by every later call; the language makes that first initialisation run once even
// when several threads call at the same time. If a field appeared twice, QHash::insert would keep
// the later title.
const TitleMap& CommonTitles()
{
    static const TitleMap map = [] {
        TitleMap m;
        // Field names are read as Latin-1 and kept as written, and titles are decoded from UTF-8.
        // For example, {"AAR", "År"} becomes the key AAR with the two-letter title År.
        for (const Title& t : kCommon) m.insert(QString::fromLatin1(t.field), QString::fromUtf8(t.title));
        return m;
    }();
    return map;
}

// Per dictionary name, its own titles.
const QHash<QString, TitleMap>& OwnTitles()
{
    // Built once on the first call, like CommonTitles. It is keyed by the table name exactly as
    // kTables writes it, so case is kept and matching is exact.
    static const QHash<QString, TitleMap> map = [] {
        QHash<QString, TitleMap> m;
        for (const TableTitles& t : kTables) {
            // operator[] creates the table's map the first time a table is seen. A table listed
            // twice in kTables would therefore have both lists merged into one map, with later
            // titles replacing earlier ones for the same field.
            TitleMap& own = m[QString::fromLatin1(t.table)];
            // Field names are upper-cased here, so entries such as "f01" under RUNDSKRV or "Fork"
            // under SQLEXTRA are found by FieldTitle's upper-case key as F01 and FORK.
            for (const Title& f : t.titles)
                own.insert(QString::fromLatin1(f.field).toUpper(), QString::fromUtf8(f.title));
        }
        return m;
    }();
    return map;
}

} // namespace

// Gives the title of one field. The field name is trimmed and upper-cased, the table's own title
// is tried first and the common one second, and an empty QString comes back when neither list
// knows the field. E.g. for table NMK20 and field " rekv", the key REKV finds Rekvirent in NMK20's
// own titles; a table without its own REKV entry gets the common Kode.
QString FieldTitle(std::string_view tableFileName, const QString& fieldName)
{
    const QString field = fieldName.trimmed().toUpper();
    // An empty file name skips FindTableDef, and a file with no definition gives nullptr; both
    // cases go straight to the common titles.
    if (const TableDef* def = tableFileName.empty() ? nullptr : FindTableDef(tableFileName)) {
        // Own titles are keyed by the definition's name, so two files that resolve to the same
        // definition share the same titles.
        const auto own = OwnTitles().constFind(QString::fromLatin1(def->name));
        if (own != OwnTitles().constEnd()) {
            // A table that has own titles but no entry for this field falls through to the common
            // lookup below instead of returning empty.
            const auto title = own->constFind(field);
            if (title != own->constEnd()) return *title;
        }
    }
    // QHash::value gives an empty QString for an unknown field, and ShownTitle treats that as
    // having no title.
    return CommonTitles().value(field);
}

// Names what the rows of a table are, given a file and, in one case, the index it is ordered by.
// If no definition is found for the file, the result is an empty QString.
QString TableTitle(std::string_view tableFileName, const QString& indexName)
{
    const TableDef* def = FindTableDef(tableFileName);
    if (!def) return QString();
    // The postcode table ordered by municipality lists municipalities.
    if (std::string_view(def->name) == "NMK52" && indexName.startsWith(QLatin1String("NMK53"), Qt::CaseInsensitive))
        return QStringLiteral("Kommuner");
    // Linear scan in list order, matching the definition's name exactly, and the first entry wins.
    // The NMK52 case above returns earlier, so when that table is ordered by an index whose name
    // starts with NMK53 in any case, it is titled Kommuner instead of its listed title.
    for (const Title& t : kTableTitles)
        if (std::string_view(t.field) == def->name) return QString::fromUtf8(t.title);
    // A table not in kTableTitles has no title, so callers get an empty QString.
    return QString();
}

// Tells whether a label is still just the field name, so that a title may replace it. It is true
// for an empty label, a label equal to the field name, or an all-upper-case label that after
// trimming equals the upper-cased field name. E.g. ("SAKNR ", "saknr") is raw, but ("Saknr",
// "SAKNR") is not, because the label differs from its upper-case form.
bool IsRawFieldLabel(const QString& label, const QString& fieldName)
{
    // Only the label is trimmed in the last test; the field name is upper-cased but not trimmed.
    return label.isEmpty() || label == fieldName || (label == label.toUpper() && label.trimmed() == fieldName.toUpper());
}

namespace {

// Every field name of the dictionary's tables, upper case.
const QSet<QString>& DictionaryFieldNames()
{
    // Collected from TableDictionary() on the first call and kept from then on. Shouted uses it to
    // decide whether an upper-case label shorter than four characters is a field name.
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const TableDef& def : TableDictionary()) {
            // Each definition's field list is split on commas and read in groups of four, taking
            // the first item of each group as the field name; SkipEmptyParts drops empty items
            // before grouping.
            const QStringList parts = QString::fromLatin1(def.fields).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Only complete groups are read. With ten parts, i takes 0 and 4 (4 + 3 < 10) but not
            // 8 (8 + 3 = 11), so two names are taken and the last two parts are ignored.
            for (qsizetype i = 0; i + 3 < parts.size(); i += 4) all.insert(parts[i].trimmed().toUpper());
        }
        return all;
    }();
    return names;
}

// A label written as the files write names: no small letter, and a field
// name of the files or longer than an abbreviation ("SIST SENDT").
bool Shouted(const QString& label)
{
    // Trimmed first, so surrounding blanks neither block a match nor count toward the length.
    const QString t = label.trimmed();
    // Rejects empty text, text with any small letter (which would change under toUpper) and text
    // with no letter at all. So "123" or "-" is never sentence-cased.
    if (t.isEmpty() || t != t.toUpper() || std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); }))
        return false;
    // Four or more characters count as shouted whatever they are, so "SIST SENDT" is shouted. A
    // shorter text such as "NR" counts only when some dictionary table has a field of that name;
    // other short upper-case texts are kept as written.
    return t.size() >= 4 || DictionaryFieldNames().contains(t);
}

// "SIST SENDT" as a title is written: "Sist sendt".
QString SentenceCase(const QString& label)
{
    // Trims, lower-cases everything, turns underscores into hyphens and capitalises only the first
    // character. For example, "UTM_NORD" becomes "Utm-nord".
    QString t = label.trimmed().toLower();
    t.replace(QLatin1Char('_'), QLatin1Char('-'));
    // Guards the index: a blank label leaves an empty string, which has no first character.
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

} // namespace

// Decides the text shown for a field. A label that is still the raw field name is replaced by
// FieldTitle's title when there is one; otherwise the label, or the field name when the label is
// empty, is kept and sentence-cased if shouted. E.g. label "" for field SAKNR, in a table without
// its own SAKNR title, gives "Saksnr.". Label "SIST SENDT" for field DATO is not raw and becomes
// "Sist sendt". Label "Kontakt" comes back unchanged.
QString ShownTitle(const QString& label, const QString& fieldName, std::string_view tableFileName)
{
    if (IsRawFieldLabel(label, fieldName)) {
        const QString title = FieldTitle(tableFileName, fieldName);
        if (!title.isEmpty()) return title;
    }
    // Reached when the label was not raw or no title exists. An unknown field left with an empty
    // label therefore shows its own name, sentence-cased when it has four or more upper-case
    // characters.
    const QString shown = label.isEmpty() ? fieldName : label;
    return Shouted(shown) ? SentenceCase(shown) : shown;
}

// Runs ShownTitle over every field of a data set, in field order. Each label is resolved against
// the definition for tableFileName.
void ApplyFieldTitles(zv::db::DataSet& dataSet, const QString& tableFileName)
{
    // ShownTitle and FieldTitle receive only a std::string_view of this string, so it is held in a
    // local that lives through the whole loop. toStdString encodes the name as UTF-8.
    const std::string table = tableFileName.toStdString();
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        zv::db::Field* f = dataSet.fieldAt(i);
        const QString label = f->displayLabel();
        const QString title = ShownTitle(label, f->name(), table);
        // Skipping equal titles avoids calling setDisplayLabel for fields that already show the
        // right text.
        if (title != label) f->setDisplayLabel(title);
    }
}

// Uses the table's own name as the file name for resolving its definition and titles.
void ApplyFieldTitles(zv::db::TableDataSet& table)
{
    ApplyFieldTitles(table, table.tableName());
}
