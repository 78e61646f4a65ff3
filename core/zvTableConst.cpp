/*
 * Holds a compiled-in dictionary of table structures and answers, for a table file name, with that
 * table's field-definition string and an index-definition string built from its tag list. It also
 * loads the table-check library and wires up its callbacks. A file name is reduced to an
 * upper-case base name and compared with every entry, either by exact name or by a leading-letter
 * family, and the last match wins. The returned pointers stay valid for the whole run because the
 * dictionary and the built index strings both live in static storage. The library side keeps one
 * process-wide binding: LoadCheckDll fills it and registers callbacks that send messages and
 * questions to dialogs and progress to the receiver installed by SetCheckProgress, and
 * FreeCheckDll undoes this in reverse order.
 */
#include "zvTableConst.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <algorithm>
#include <cctype>

namespace {

// Field definitions are "name,type,width,decimals" groups; the tags follow the
// table. Names that end a family (NMK20yy, NMK27yy, NMKARBcode) carry the
// number of letters that are compared.
const std::vector<TableDef> kDictionary = {
    {"NMKAUDIT", 0,
     "ID,C,7,0,STASJON,C,1,0,DATO,D,8,0,KL,C,5,0,SAKSBEH,C,4,0,ACTION,C,1,0"
     ",MODULE,C,30,0,KEYVAL,C,20,0,DELTA,M,10,0",
     {{"NMKAUDIT", "ID"},
      {"ACTIONS", "ACTION+KEYVAL"},
      {"MODULE", "TRIM(MODULE)+TRIM(KEYVAL)"}}},
    {"NMKLANG", 0,
     "LANG,C,1,0,FRATEXT,C,70,0,TILTEXT,C,70,0",
     {{"NMKLANG", "LANG+FRATEXT"}}},
    {"NMKORDRE", 0,
     "ORDREID,C,7,0,DATO,D,8,0,GJELDER,C,30,0,TYPE,C,1,0,PRVTYPE,C,1,0,LINKID,C,7,0"
     ",BRANKODE,C,4,0,AKTIVITET,C,4,0,SAKSBEH,C,7,0,MERKNAD,M,10,0,MERKET,C,12,0"
     ",OPPDRAG,C,1,0,STATUS,C,1,0,UTFORT,D,8,0",
     {{"ORDREID", "ORDREID"},
      {"LINKID", "LINKID+ORDREID"},
      {"TYPE", "TYPE+LINKID"}}},
    {"NMK2M4", 0,
     "TABELL,C,8,0,ID,C,7,0,STASJON,C,1,0,DATO,D,8,0,SEC,N,5,0,STATUS,C,1,0",
     {{"NMK2M4", "TABELL+ID"}}},
    {"NMKKOPI", 0,
     "AAR,C,2,0,JRNLNR,C,5,0,VIRID,C,7,0",
     {{"NMKKOPI", "AAR+JRNLNR"},
      {"NMKKOPI2", "VIRID"}}},
    {"NMK27", 5,
     "PK_US,C,7,0,PAAR,C,2,0,JRNLNR,C,4,0,PRVNR,C,3,0,ANALYSE,C,4,0,SVAR,C,5,0"
     ",SVARDATO,D,8,0",
     {{"PRVNR", "PAAR+JRNLNR+PRVNR+ANALYSE"},
      {"ANALYSE", "ANALYSE+PAAR+JRNLNR+PRVNR"},
      {"PK_US", "PK_US"}}},
    {"NMK20", 5,
     "PAAR,C,2,0,JRNLNR,C,4,0,PRONR,C,1,0,PARNR,C,1,0,PRVNR,C,3,0,MATERIALE,C,6,0"
     ",REKV,C,6,0,STED,C,2,0,REFERANSE,C,25,0,REGKODE,C,13,0,PRODUSENT,C,6,0"
     ",PRODUKT,C,2,0,LEVERAND,C,6,0,IDENT,C,12,0,TATTDATO,D,8,0,GJELDER,C,2,0"
     ",SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,KVALITET,C,1,0,AN11,C,4,0,SV11,C,5,0,AN12,C,4,0"
     ",SV12,C,5,0,AN13,C,4,0,SV13,C,5,0,AN14,C,4,0,SV14,C,5,0,AN15,C,4,0,SV15,C,5,0"
     ",AN16,C,4,0,SV16,C,5,0,AN17,C,4,0,SV17,C,5,0,AN18,C,4,0,SV18,C,5,0,AN19,C,4,0"
     ",SV19,C,5,0,AN20,C,4,0,SV20,C,5,0,AN21,C,4,0,SV21,C,5,0,AN22,C,4,0,SV22,C,5,0"
     ",AN23,C,4,0,SV23,C,5,0,AN24,C,4,0,SV24,C,5,0,AN25,C,4,0,SV25,C,5,0,VURD1,C,1,0"
     ",VURD2,C,1,0,VURD3,C,1,0,VURD4,C,1,0,VURD5,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0"
     ",PK_PROVE,C,7,0,TATTKL,C,5,0",
     {{"PRVNR", "PAAR+JRNLNR+PRVNR+PARNR"},
      {"IDENT", "IDENT"},
      {"PK_PROVE", "PK_PROVE"}}},
    {"NMK66", 0,
     "MATERIALE,C,6,0,ANALYSE,C,4,0,DATO,D,8,0,NORMER,C,25,0,REFTIL,C,1,0"
     ",LAKSEPT,N,13,3,LNORMAL,N,13,3,HNORMAL,N,13,3,HAKSEPT,N,13,3,VEILNORM,C,10,0",
     {{"NMK66", "MATERIALE+ANALYSE+STR(99999999-VAL(DTOS(DATO)))"}}},
    {"NMKEVENT", 0,
     "PAAR,C,2,0,JRNLNR,C,4,0,PRVNR,C,3,0,ANALYSE,C,4,0,EVENT,C,6,0,RESULT,C,5,0"
     ",DATO,D,8,0,KL,C,5,0,SAKSBEH,C,4,0",
     {{"NMKEVENT", "PAAR+JRNLNR+PRVNR+ANALYSE"}}},
    {"NMK85", 0,
     "REKV,C,6,0,LEVERAND,C,6,0,TYPE,C,1,0,AAR,C,2,0,FAKTNR,C,4,0,PAAR,C,2,0"
     ",DATO,D,8,0,TEKST,C,50,0,STATUS,C,1,0,ARR_FLD,C,6,0,VLF_FLD,C,6,0,ORDRE,C,8,0",
     {{"NMK85", "IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR"},
      {"NMK852", "REKV+TYPE+LEVERAND+IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR"}}},
    {"NMK21", 0,
     "PAAR,C,2,0,JRNLNR,C,4,0,PRONR,C,1,0,PARNR,C,1,0,PRVNR,C,3,0,MATERIALE,C,6,0"
     ",REKV,C,6,0,STED,C,2,0,REFERANSE,C,25,0,REGKODE,C,13,0,PRODUSENT,C,6,0"
     ",PRODUKT,C,2,0,LEVERAND,C,6,0,IDENT,C,12,0,TATTDATO,D,8,0,GJELDER,C,2,0"
     ",SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,KVALITET,C,1,0,AN11,C,4,0,SV11,C,5,0,AN12,C,4,0"
     ",SV12,C,5,0,AN13,C,4,0,SV13,C,5,0,AN14,C,4,0,SV14,C,5,0,AN15,C,4,0,SV15,C,5,0"
     ",AN16,C,4,0,SV16,C,5,0,AN17,C,4,0,SV17,C,5,0,AN18,C,4,0,SV18,C,5,0,AN19,C,4,0"
     ",SV19,C,5,0,AN20,C,4,0,SV20,C,5,0,AN21,C,4,0,SV21,C,5,0,AN22,C,4,0,SV22,C,5,0"
     ",AN23,C,4,0,SV23,C,5,0,AN24,C,4,0,SV24,C,5,0,AN25,C,4,0,SV25,C,5,0,VURD1,C,1,0"
     ",VURD2,C,1,0,VURD3,C,1,0,VURD4,C,1,0,VURD5,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0"
     ",PK_PROVE,C,7,0,TATTKL,C,5,0",
     {{"PRVNR", "PAAR+JRNLNR+PRVNR+PARNR"},
      {"IDENT", "IDENT"},
      {"PK_PROVE", "PK_PROVE"}}},
    {"ZORJR", 0,
     "",
     {{"ZORJR", "PAAR+JRNLNR"},
      {"REKV", "REKV+PAAR+JRNLNR"}}},
    {"NMKJR", 0,
     "PAAR,C,2,0,JRNLNR,C,4,0,REKV,C,6,0,OPPRINN,C,6,0,STARTDATO,D,8,0,PDATO,D,8,0"
     ",FAKTURA,C,1,0,SAKSBEH,C,3,0,SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,SERIE,C,2,0"
     ",SVARDATO,D,8,0,OPPFOLGING,C,4,0,BESVART,C,1,0,KONKL,C,1,0,STDSVAR,N,2,0"
     ",TEKST,M,10,0,ANTSVAR,N,1,0,SVARBREV,C,1,0,KUNDE,C,6,0,ORDRE,C,12,0,TATTAV,C,3,0"
     ",GJELDER,C,1,0,ATTENTION,C,3,0,KOPITIL1,C,6,0,KOPITIL2,C,6,0,BREVAAR,C,2,0"
     ",BREVNR,C,5,0,PROSEDYRE,C,1,0,RABATT,C,2,0,FAKTNR,C,7,0,FAKTADDR,C,6,0"
     ",PK_SERIE,C,7,0,SPRACHE,C,1,0,STARTKL,C,5,0",
     {{"NMKJR1", "IIF(PAAR>\"70\",\"19\"+PAAR,\"20\"+PAAR)+JRNLNR"},
      {"NMKJR2", "REKV+IIF(PAAR>\"70\",\"19\"+PAAR,\"20\"+PAAR)+JRNLNR"},
      {"NMKJR3", "KUNDE"},
      {"PK_SERIE", "PK_SERIE"},
      {"NMKJR4", "OPPFOLGING+IIF(PAAR>\"70\",\"19\"+PAAR,\"20\"+PAAR)+JRNLNR"}}},
    {"ZOR50", 0,
     "",
     {{"ZOR50", "T+KODE"},
      {"ZOR502", "T+UP(TEKST)"}}},
    {"ZOR51", 0,
     "",
     {{"ZOR51", "REKV"},
      {"ZOR512", "UP(NAVN)"}}},
    {"NMKK51", 0,
     "LABID,C,4,0,FRAID,C,7,0,TILID,C,7,0,REKV,C,6,0,NAVN,C,30,0,NAVN2,C,30,0"
     ",ADR2,C,30,0,ADRESSE,C,30,0,POSTNR,C,4,0,KOMMUNENR,C,4,0,TELEFON,C,12,0"
     ",TELEFAX,C,12,0,EPOST,C,40,0,KJEDE,C,4,0",
     {{"NMKK510", "LABID+FRAID"},
      {"NMKK511", "LABID+TILID"},
      {"NMKK512", "LABID+UP(NAVN)"}}},
    {"NMKK50", 0,
     "LABID,C,4,0,FRAID,C,7,0,TILID,C,7,0,T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0"
     ",TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0,MERKNAD,M,10,0",
     {{"NMKK50", "LABID+FRAID"},
      {"NMKK501", "T+KODE"},
      {"NMKK502", "UP(TEKST)"},
      {"NMKK503", "FRAID"},
      {"FILTER", "T+LABID"}}},
    {"NMK241", 0,
     "USID,C,7,0,PRVID,C,7,0,PLASS,C,3,0,ANALYSE,C,7,0,ORG_ANID,C,7,0,BENEVN,C,8,0"
     ",ANDATO,D,8,0,UTFORTAV,C,7,0,USIKK,C,6,0,DETGRENSE,C,5,0,SVAR,C,5,0"
     ",RESULTAT,C,15,0",
     {{"NMK2410", "USID"},
      {"NMK2412", "PRVID+PLASS"},
      {"NMK2411", "PRVID+ANALYSE"}}},
    {"NMK24", 0,
     "PRVID,C,7,0,VIRID,C,7,0,KUNDEID,C,7,0,ORG_VIRID,C,7,0,MATERIALE,C,7,0"
     ",ORG_MATID,C,7,0,LINKID,C,7,0,LABID,C,4,0,AAR,C,2,0,JRNLNR,C,4,0,PRONR,C,3,0"
     ",TATTUT,D,8,0,PDATO,D,8,0,BESVART,D,8,0,PROSJEKT,C,7,0,SAKSBEH,C,7,0"
     ",MERKET,C,12,0,REFERANSE,C,25,0,STED,C,25,0,VURDAV,C,3,0,MERKNAD,M,10,0"
     ",LEST,D,8,0,BRANKODE,C,4,0,AKTIVITET,C,4,0,V1,C,1,0,V2,C,1,0,V3,C,1,0,V4,C,1,0"
     ",V5,C,1,0,VEDTAK,C,1,0,GJELDER,C,1,0,STATUS,C,1,0,TYPE,C,1,0",
     {{"NMK24", "PRVID"},
      {"NMK240", "KUNDEID"},
      {"NMK249", "VIRID+DTOS(TATTUT)"},
      {"NMK242", "VIRID+PRVID"},
      {"NMK243", "AAR+JRNLNR"},
      {"NMK244", "LABID+AAR+JRNLNR+PRONR"},
      {"NMK248", "LINKID+DTOS(TATTUT)"},
      {"NMK24A", "UP(STED)"},
      {"NMK246", "LINKID+PRVID"},
      {"NMK247", "TYPE+PRVID"}}},
    {"NMKMHV", 0,
     "VIRID,C,7,0,SAKSBEH,C,3,0,KONTAKT,C,3,0,GNR,C,4,0,BNR,C,4,0,TSNPLK,C,1,0"
     ",IKONT,C,1,0,MERKNAD,M,10,0",
     {{"NMKMHV", "VIRID"},
      {"NMKMHV2", "SAKSBEH"}}},
    {"NMKMHT", 0,
     "TSNID,C,7,0,VIRID,C,7,0,TSNDATO,D,8,0,GJELDER,C,1,0,OMRADE,C,50,0,UEHID,C,7,0"
     ",SAKSBEH,C,3,0,REPRESENT,C,56,0,MERKNAD,M,10,0,PROSJEKT,C,4,0",
     {{"NMKMHT", "TSNID"},
      {"NMKMHT2", "VIRID+TSNID"},
      {"NMKMHT3", "VIRID+UEHID"}}},
    {"NMKMHR", 0,
     "RAPID,C,7,0,TSNID,C,7,0,AAR,C,2,0,JRNLNR,C,5,0,OVER,C,20,0",
     {{"NMKMHR", "RAPID"},
      {"NMKMHR2", "TSNID+RAPID"},
      {"NMKMHR3", "AAR+JRNLNR"}}},
    {"NMKMHD", 0,
     "MHDID,C,7,0,TSNID,C,7,0,KODE,C,4,0,SVAR,C,5,0,BENEVN,C,8,0,GJELDER,C,20,0"
     ",DATO,D,8,0,UTFORTAV,C,3,0,MERKNAD,M,10,0",
     {{"NMKMHD", "MHDID"},
      {"NMKMHD2", "TSNID+MHDID"}}},
    {"NMKMHP", 0,
     "PLGID,C,7,0,TSNID,C,7,0,GJELDER,C,50,0,KONKL,M,10,0,FHVDATO,D,8,0,FRISTFHV,D,8,0"
     ",FRIST,D,8,0,VEDTAK,C,1,0,VEDTDATO,D,8,0,RESULTAT,C,1,0,RESDATO,D,8,0"
     ",MIDDEL,C,1,0",
     {{"NMKMHP", "PLGID"},
      {"NMKMHP2", "TSNID+PLGID"}}},
    {"NMK84", 0,
     "REKV,C,6,0,AAR,C,4,0,BRANKODE,C,2,0,AKTIVTET,C,2,0,SAKSBEH,C,3,0,TILDELT,N,5,1"
     ",DAGLIG,N,5,1,MENGDE,N,9,0,PROD,N,7,0,SKJDAGER,N,3,0,PERIODE,N,2,0,OMSETN2,N,7,0"
     ",VETERIN,C,3,0,AVSTAND,N,3,0,FERGETID,N,2,0,GODKJNR,C,5,0,AUTNR,C,5,0"
     ",PLANLAGT,N,5,1",
     {{"NMK84", "REKV+AAR+BRANKODE+AKTIVTET"}}},
    {"NMK6301", 0,
     "REKV,C,6,0,UKE,C,2,0,SNTBRAN,C,2,0,SNTAKT,C,2,0,NR,C,1,0,AKTIVITET,C,1,0"
     ",DATO,D,8,0,FORBRUK,C,2,0,TILSYNST,C,1,0,PRAKSIS,C,1,0,SAKSBEH,C,3,0"
     ",ATTENTION,C,3,0,UTFORT,C,2,0",
     {{"NMK6301", "REKV+UKE+NR"},
      {"NMK63012", "UKE+REKV+NR"}}},
    {"NMKVEDL", 0,
     "DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0,EXT,C,4,0,FILNAVN,C,30,0,MERKNAD,M,10,0",
     {{"NMKVEDL", "AAR+JRNLNR"}}},
    {"NMK50", 0,
     "T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0,TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0"
     ",ANTALL,N,5,0,SAKSBEH,C,3,0,DATO,D,8,0,MERKNAD,M,10,0,VLF_FLD,C,6,0,TABID,C,7,0",
     {{"NMK50", "T+KODE"},
      {"NMK502", "T+UP(TEKST)"},
      {"TABID", "TABID"}}},
    {"NMK52", 0,
     "POSTNR,C,4,0,POSTSTED,C,26,0,KOMMUNENR,C,4,0,KOMMUNE,C,24,0",
     {{"NMK52", "POSTNR"},
      {"NMK522", "UP(POSTSTED)"},
      {"NMK53", "KOMMUNENR", true},
      {"NMK532", "UP(KOMMUNE)", true}}},
    {"NMK54", 0,
     "REKV,C,6,0,INITIAL,C,3,0,NAVN,C,30,0,STILLING,C,15,0,TELEFON,C,12,0,EPOST,C,40,0"
     ",MOBIL,C,12,0,MERKNAD,M,10,0,VLF_FLD,C,6,0",
     {{"NMK54", "REKV+INITIAL"},
      {"NMK542", "REKV+UP(NAVN)"}}},
    {"NMK55", 0,
     "REKV,C,6,0,KOPITIL,C,6,0,LABDEL,C,1,0,INSPDEL,C,1,0",
     {{"NMK55", "REKV+KOPITIL"}}},
    {"NMK56", 0,
     "REKV,C,6,0,STATUS,C,1,0,DATO,D,8,0,ANTHUS,N,5,0,ANTPERS,N,6,0,NAVN1,C,15,0"
     ",NAVN2,C,15,0,RESERVE,C,15,0,EIER,C,1,0,TILNMV,C,1,0,TYPE,C,1,0,ETABLERT,C,4,0"
     ",KAPASITET,N,6,1,UTTAK,N,7,0,ASBEST,N,6,0,ASBSTM,C,20,0,JERN,N,6,0,JERNM,C,20,0"
     ",PLAST,N,6,0,PLASTM,C,20,0,UKJENT,N,6,0,UKJENTM,C,20,0,HOYDE,N,2,0"
     ",STARTAAR,C,4,0,KORROSJON,C,20,0,ANNENBEH,C,20,0,RESERVBEH,C,20,0,VLF_FLD,C,6,0"
     ",MERKNAD,M,10,0,SIFFNR,C,6,0,KOORD,C,2,0,UTM_NORD,C,7,0,UTM_OST,C,7,0"
     ",UTM_W_NORD,C,7,0,UTM_W_OST,C,7,0,UTM_VV_NOR,C,7,0,UTM_VV_OST,C,6,0",
     {{"NMK56", "REKV"}}},
    {"NMK57", 0,
     "REKV,C,6,0,DATO,D,8,0,TYPE,C,1,0,ADRESSE,C,40,0,KOPIER,C,1,0,EKSTERN,C,1,0"
     ",UNDERARB,C,1,0,MERKNAD,M,10,0",
     {{"NMK57", "REKV"}}},
    {"NMK60", 0,
     "REKV,C,6,0,STED,C,2,0,TEKST,C,20,0,BRANSJE,C,4,0,OPPSETT,C,2,0,MATERIALE,C,6,0"
     ",OST,C,7,0,NORD,C,7,0,PK_PUNKT,C,7,0",
     {{"NMK60", "REKV+STED"},
      {"NMK602", "REKV+TEKST"},
      {"NMK603", "PK_PUNKT"}}},
    {"NMK61", 0,
     "REKV,C,6,0,STED,C,2,0,MATERIALE,C,6,0,FREQ,C,1,0,OPP1,C,2,0,OPP2,C,2,0"
     ",OPP3,C,2,0,FOMD,D,8,0,TOMD,D,8,0",
     {}},
    {"NMK64", 0,
     "KODE,C,13,0,TEKST,C,40,0,REKV,C,6,0,MATERIALE,C,6,0,OPPSETT,C,2,0,DATO,D,8,0"
     ",VLF_FLD,C,6,0",
     {{"NMK64", "KODE"},
      {"NMK642", "UP(TEKST)"}}},
    {"NMK10", 0,
     "REKV,C,6,0,NR,C,4,0,DATO,D,8,0,KLOKKEN,C,5,0,TYPE,C,1,0,KONTAKT,C,25,0"
     ",STATUS,C,1,0,POPUP,C,3,0,SAKSBEH,C,3,0,MERKNAD,M,10,0,VLF_FLD,C,6,0",
     {{"NMK10", "REKV+NR+STATUS+SAKSBEH"},
      {"NMK102", "DTOS(DATO)+NR"}}},
    {"NMK14", 0,
     "REKV,C,6,0,DATO,D,8,0,KLOKKEN,C,2,0,GJELDER,C,1,0,REAKSJON,C,1,0,SAKSBEH,C,3,0"
     ",KONTAKT,C,25,0,NESTE,D,8,0,VURDERING,C,1,0,TILSYNST,C,1,0,PROSJEKT,C,4,0"
     ",OHMANGEL,C,1,0,OINGRSAM,C,1,0,OMERKPRE,C,1,0,OANNET,C,1,0,AAR,C,2,0"
     ",JRNLNR,C,5,0,VARSEL,C,1,0,VRSLDATO,D,8,0,VLF_FLD,C,6,0,MERKNAD,M,10,0"
     ",TYPE,C,1,0,IKMAT,C,1,0",
     {{"NMK14", "REKV+DTOS(DATO)"}}},
    {"NMKADR", 0,
     "REKV,C,6,0,VIRID,C,7,0,NAVN,C,30,0,NAVN2,C,30,0,ADR2,C,30,0,POSTGV,C,4,0"
     ",ADRESSE,C,30,0,POSTNR,C,4,0,KOMMUNENR,C,4,0,SAKSBEH,C,3,0,TELEFON,C,12,0"
     ",TELEFON2,C,12,0,TELEFAX,C,12,0,BRANSJE,C,4,0,EGETUTTAK,C,1,0,SVARBREV,C,1,0"
     ",KOPITIL1,C,5,0,KOPITIL2,C,5,0,ANTSVAR,N,1,0,FAKTURA,C,1,0,FORETAK,C,9,0"
     ",INSPSTED,C,1,0,STATUS,C,1,0,STATUSDATO,D,8,0,GODKJTIL,D,8,0,EOS_NR,C,5,0"
     ",KONTAKT,C,30,0,VANNFORS,C,2,0,AVLOP,C,1,0,DISTRIB,C,1,0,AREAL,N,5,0"
     ",MERKNAD,M,10,0,TILKNYTTET,C,6,0,FAKTADDR,C,6,0,DISTRIKT,C,3,0,DIVDATA,C,50,0"
     ",NUMMER,C,12,0,VANNVERK,C,6,0,STYRER,C,3,0,STEDFORT,C,3,0,EPOST,C,40,0"
     ",KATEGORIER,C,8,0,AKTIV,C,1,0,BRUKES,C,5,0,POSTADR,C,30,0,KJEDE,C,4,0,NACE,C,8,0"
     ",RNUMMER,C,12,0,KOORD,C,2,0,UTM_NORD,C,7,0,UTM_OST,C,7,0,FAKTSEND,C,1,0",
     {{"NMKADR", "REKV"},
      {"NMKADR2", "UP(NAVN)"},
      {"NMKADR3", "UP(ADR2)"},
      {"NMKADR4", "KOMMUNENR+NUMMER"},
      {"NMKADR5", "TILKNYTTET+REKV"},
      {"NMKADR6", "BRANSJE+REKV"},
      {"NMKADR7", "SAKSBEH+REKV"},
      {"KATEGORI", "KATEGORIER"},
      {"AKTIV", "AKTIV"},
      {"VIRID", "VIRID"}}},
    {"NMKAVT", 0,
     "AVTID,C,7,0,GJELDER,C,1,0,DATO,D,8,0,FRAKL,C,5,0,TIDSPKT,C,5,0,TOMDATO,D,8,0"
     ",TILKL,C,5,0,SAKSBEH,C,3,0,VIRID,C,7,0,AUTOAVTALE,C,1,0,KONTAKT,C,3,0"
     ",ENDRET,D,8,0,ENDRETAV,C,3,0,BEKREFTET,C,1,0,MERKNAD,M,10,0,AKID,C,7,0",
     {{"NMKAVT", "AVTID"},
      {"NMKAVT2", "DTOS(DATO)"},
      {"NMKAVT3", "SAKSBEH+DTOS(DATO)"},
      {"NMKAVT4", "VIRID"},
      {"AKID", "AKID+GJELDER"}}},
    {"NMKBBS", 0,
     "BBSID,C,7,0,KNFID,C,1,0,FRAUSRID,C,3,0,TILUSRID,C,3,0,DATO,D,8,0,KL,C,5,0"
     ",EMNE,C,50,0,MERKNAD,M,10,0,SVARID,C,7,0,PRIVAT,C,1,0,LEST,C,10,0,MOTTATT,C,1,0"
     ",ANTUKER,N,3,0",
     {{"NMKBBS", "BBSID"},
      {"NMKBBS2", "KNFID+BBSID"}}},
    {"NMKFTS", 0,
     "VIRID,C,7,0,AUTOINS,D,8,0,AUTOREV,D,8,0,FREQINS,C,2,0,FREQREV,C,2,0"
     ",KONTAKT,C,3,0,IKMAT,C,1,0,KLASSE,C,1,0",
     {{"NMKFTS", "VIRID"}}},
    {"NMKIMP", 0,
     "IMPID,C,7,0,VIRID,C,7,0,IMPDATO,D,8,0,LAND,C,2,0,AVSENDER,C,30,0,SAKSBEH,C,3,0"
     ",AAR,C,2,0,JRNLNR,C,5,0,MERKNAD,M,10,0,REFERANSE,C,15,0",
     {{"NMKIMP", "IMPID"},
      {"NMKIMP2", "VIRID+IMPID"}}},
    {"NMKIMV", 0,
     "IMVID,C,7,0,IMPID,C,7,0,TYPEKNTRL,C,1,0,MATERIALE,C,6,0,VAREPARTI,C,40,0"
     ",MERKNAD,M,10,0,KVANTUM,N,8,0,TARIFFNR,C,8,0,VURD1,C,1,0,VURD2,C,1,0,VURD3,C,1,0"
     ",VURD4,C,1,0,VURD5,C,1,0,RESULTAT,C,1,0,PRVID,C,7,0,PRODLAND,C,2,0",
     {{"NMKIMV", "IMVID"},
      {"NMKIMV2", "IMPID+IMVID"}}},
    {"NMKINI", 0,
     "USRID,C,3,0,SISTEID,C,7,0,SIGNATUR,C,30,0,DATO,D,8,0,KL,C,5,0,VERSJON,C,12,0",
     {}},
    {"NMKLAND", 0,
     "KODE,C,2,0,LAND,C,36,0,EOS,C,1,0",
     {{"NMKLAND", "KODE"},
      {"NMKLAND2", "LAND"}}},
    {"NMKSAK", 0,
     "SAKAAR,C,4,0,SAKNR,C,5,0,REGDATO,D,8,0,TITTEL,C,76,0,ARKSAK,C,6,0,ARKANG,C,6,0"
     ",KFELLES,C,3,0,KFAG,C,3,0,KTILLEGG,C,3,0,SAKSBEH,C,3,0,UNNTATT,C,4,0"
     ",UNNTREF,C,4,0,OPPBEVAR,C,2,0,REFERANSE,C,15,0,MERKNAD,M,10,0,PRESEDENS,C,10,0"
     ",OBS,D,8,0,UTLAANSB,C,3,0,UTLAANDATO,D,8,0,ANTDOK,C,3,0,SISTEDOK,D,8,0"
     ",DELARKIV,C,2,0,OBJEKT,C,1,0,OBJTYPE,C,5,0,OBJTEKST,C,25,0,GRADTYPE,C,2,0"
     ",GRADERT,C,1,0,STATUSDATO,D,8,0,VIRID,C,7,0",
     {{"NMKSAK", "SAKAAR+SAKNR"},
      {"NMKSAK2", "VIRID+SAKAAR+SAKNR"},
      {"NMKSAK3", "DTOS(REGDATO)"},
      {"NMKSAK4", "TITTEL"},
      {"NMKSAK5", "ARKSAK+SAKNR"},
      {"NMKSAK6", "ARKANG+SAKNR"},
      {"NMKSAK7", "KFELLES+SAKNR"},
      {"NMKSAK8", "KFAG+SAKNR"},
      {"NMKSAK9", "KTILLEGG+SAKNR"}}},
    {"NMKUSR", 0,
     "USRID,C,3,0,NAVN,C,30,0,DATO,D,8,0,KL,C,5,0,ANTALL,N,5,0",
     {{"NMKUSR", "USRID"}}},
    {"NMK01", 0,
     "AAR,C,2,0,JRNLNR,C,5,0,INNUT,C,1,0,REKV,C,6,0,REGDATO,D,8,0,OVERSKRIFT,C,80,0"
     ",EDITOR,C,2,0,ARKSAK,C,6,0,ARKSTED,C,6,0,ARKANG,C,6,0,SAKSBEH,C,3,0"
     ",KFELLES,C,3,0,KFAG,C,3,0,KTILLEGG,C,3,0,STATUS,C,1,0,FRIST,D,8,0,FERDIG,D,8,0"
     ",SENEST,D,8,0,TIDLAAR,C,2,0,TIDLNR,C,5,0,ARKTYP,C,1,0,PRIMARK,C,1,0"
     ",KOPIADR1,C,6,0,KOPIADR2,C,6,0,UNNTATT,C,4,0,UNNTREF,C,4,0,OPPBEVAR,C,2,0"
     ",PLASS,C,8,0,SAKAAR,C,4,0,SAKNR,C,5,0,DOK,C,3,0,DERESREF,C,12,0,DOKDATO,D,8,0"
     ",ATTN,C,3,0,MERKNAD,M,10,0,GRADERT,C,1,0,GRADTYPE,C,2,0,VLF_FLD,C,6,0"
     ",MEREDATA,M,10,0,VIRID,C,7,0",
     {{"NMK011", "IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK012", "REKV+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK013", "ARKSAK+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK014", "ARKSTED+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK015", "ARKANG+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK016", "SAKAAR+SAKNR+DOK"},
      {"NMK017", "KFELLES+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK018", "KFAG+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK019", "KTILLEGG+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK010", "PLASS+IIF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)+JRNLNR"},
      {"NMK01A", "ARKTYP+TIDLAAR+TIDLNR"}}},
    {"NMK12", 0,
     "REKV,C,6,0,UEHID,C,7,0,DATO,D,8,0,STATUS,C,1,0,SAKSBEH,C,3,0,GODKJTIL,D,8,0"
     ",SISTE,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0",
     {{"NMK12", "REKV+DTOS(DATO)"},
      {"NMK122", "DTOS(GODKJTIL)"},
      {"NMK123", "REKV+UEHID"}}},
    {"NMKRAP", 0,
     "RAPID,C,7,0,TSNID,C,7,0,AAR,C,2,0,JRNLNR,C,5,0,OVER,C,20,0",
     {{"NMKRAP", "RAPID"},
      {"NMKRAP2", "TSNID+RAPID"},
      {"NMKRAP3", "AAR+JRNLNR"}}},
    {"NMK3500", 0,
     "PAAR,C,2,0,JRNLNR,C,5,0,LEVRNR,C,7,0,REKV,C,6,0,LSNUMMER,C,10,0,DATO,D,8,0"
     ",STED,C,1,0,SLAKT,C,6,0,DYR,C,2,0,TYPE,C,1,0,VEKT,N,5,1,VETNR,C,6,0"
     ",VETERIN,C,3,0,ANAMNESE,C,4,0,LABNR,C,8,0,MERKENR,C,5,0,VLF_FLD,C,6,0",
     {{"NMK3500", "PAAR+JRNLNR"},
      {"NMK35002", "REKV+PAAR+JRNLNR"}}},
    {"NMK3600", 0,
     "PAAR,C,2,0,JRNLNR,C,5,0,NR,C,1,0,BEDAV,C,1,0,VEDTAK,C,1,0,ANTALL,N,6,0"
     ",KILO,N,9,1,FE,C,1,0,SYKDKODE,C,4,0,SYKDOM,C,1,0,DYR,C,2,0,MND,N,2,0,STED,C,1,0"
     ",TYPE,C,1,0,GRUPPE,C,8,0",
     {{"NMK3600", "PAAR+JRNLNR+NR"}}},
    {"NMKUEH", 0,
     "UEHID,C,7,0,VIRID,C,7,0,NAVN,C,25,0,BRANSJE,C,4,0,SAKSBEH,C,2,0,MERKNAD,M,10,0",
     {{"NMKUEH", "UEHID"},
      {"NMKUEH2", "VIRID+BRANSJE"},
      {"NMKUEH3", "BRANSJE"},
      {"NMKUEH4", "VIRID+SAKSBEH"}}},
    {"BRIADR", 0,
     "FORETAK,C,9,0,NAVN,C,30,0,ADRESSE,C,30,0,POSTNR,C,4,0,POSTADR,C,30,0"
     ",BESOKADR,C,30,0,BESOKNR,C,4,0,BESOKSTED,C,30,0,KONTAKT,C,30,0,TELEFON,C,12,0"
     ",TELEFAX,C,12,0",
     {{"BRIADR", "FORETAK"},
      {"BRIADR2", "NAVN"}}},
    {"RUNDSKRV", 0,
     "f01,c,30,0,f02,c,30,0,f03,c,60,0,f04,c,6,0,fep,c,50,0",
     {}},
    {"NMKRSKRV", 0,
     "RSKID,C,7,0,VIRID,C,7,0,DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0",
     {{"RSKID", "RSKID"},
      {"NMKRSKRV", "AAR+JRNLNR+VIRID"}}},
    {"NMKRSKRVMAIL", 0,
     "RSKID,C,7,0,VIRID,C,7,0,DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0",
     {{"RSKID", "RSKID"},
      {"NMKRSKRVMAIL", "AAR+JRNLNR+VIRID"}}},
    {"NMKFAKT", 0,
     "FID,C,7,0,FNR,C,5,0,VIRID,C,7,0,AAR,C,2,0,DATO,D,8,0,FRIST,D,8,0,BETALT,D,8,0"
     ",SUM,C,10,0,RABATT,C,3,0,MVA,C,10,0,ENDSUM,C,10,0,EKSTRA,C,100,0,MERKNAD,M,10,0",
     {{"FID", "FID"},
      {"FNR", "FNR"},
      {"AAR", "AAR"},
      {"VIRID", "VIRID"}}},
    {"NMKVARER", 0,
     "VNR,C,7,0,FID,C,7,0,BELOP,C,10,0,BESKR,C,40,0,ANTALL,C,6,0,KONTO,C,8,0"
     ",RABATT,C,3,0,BMVA,C,1,0,MVA,C,10,0,SUM,C,10,0,ENDSUM,C,10,0",
     {{"VNR", "VNR"},
      {"FID", "FID"}}},
    {"NMKVARL", 0,
     "VLNR,C,7,0,KONTO,C,8,0,PRIS,C,7,0,BMVA,C,1,0,VARE,C,40,0",
     {{"VLNR", "VLNR"},
      {"VARE", "VARE"},
      {"KONTO", "KONTO"}}},
    {"NMKKONTO", 0,
     "KNR,C,7,0,KONTO,C,8,0,BESKR,C,40,0",
     {{"KNR", "KNR"},
      {"KONTO", "KONTO"}}},
    {"NMKKONOVER", 0,
     "KONR,C,7,0,KONTO,C,8,0,AAR,C,2,0,DATO,D,8,0,INN,C,12,0,UT,C,12,0,BESKR,C,80,0"
     ",FID,C,7,0,Adressat,C,36,0,MERKNAD,M,10,0",
     {{"KONR", "KONR"},
      {"DATO", "DATO"},
      {"KONTO", "KONTO+AAR"}}},
    {"NMKNACE", 0,
     "KODE,C,6,0,TEKST,C,70,0",
     {{"NMKNACE", "KODE"},
      {"NMKNACE2", "TEKST"}}},
    {"NMKSQL", 0,
     "SQLID,C,7,0,NAVN,C,40,0,FIELDS,C,20,0,SSQL,M,10,0",
     {{"NMKSQL", "SQLID"},
      {"NMKSQL2", "NAVN"}}},
    {"SQLEXTRA", 0,
     "Fork,C,2,0,Tekst,C,20,0",
     {{"FORK", "FORK"}}},
    {"NMKADEF", 0,
     "KODE,C,2,0,TEKST,C,30,0,MATERIALE,C,6,0,ARB11,C,4,0,ARB12,C,4,0,ARB13,C,4,0"
     ",ARB14,C,4,0,ARB15,C,4,0,DATO,D,8,0,KL,C,5,0,SIGNFIL,C,8,0,TYPELISTE,C,1,0",
     {}},
    {"NMKARB", 6,
     "PAAR,C,2,0,JRNLNR,C,4,0,PRONR,C,1,0,PARNR,C,1,0,PRVNR,C,3,0,MATERIALE,C,6,0"
     ",GJELDER,C,2,0,REFERANSE,C,25,0,ARB11,C,4,0,SRV11,C,5,0,ARB12,C,4,0,SRV12,C,5,0"
     ",ARB13,C,4,0,SRV13,C,5,0,ARB14,C,4,0,SRV14,C,5,0,ARB15,C,4,0,SRV15,C,5,0",
     {}},
};

// Joins the tags into one comma-separated list of name,key pairs, and appends "{1}" to the key of
// a unique tag. For example, the four tags of NMK52 give
// "NMK52,POSTNR,NMK522,UP(POSTSTED),NMK53,KOMMUNENR{1},NMK532,UP(KOMMUNE){1}". Only the name, the
// key and the unique marker enter the string; forExpression does not. An entry with no tags yields
// "".
std::string buildIndexes(const TableDef& def)
{
    std::string s;
    for (const TagDef& tag : def.tags) {
        // The separator goes in front of every pair except the first, so the string has neither a
        // leading nor a trailing comma.
        if (!s.empty()) s += ',';
        s += tag.name;
        s += ',';
        s += tag.key;
        if (tag.unique) s += "{1}";
    }
    return s;
}

// Returns one index string per dictionary entry, at the same position as the entry in kDictionary,
// so TableDef::indexes can find its string by subtracting the array start.
const std::vector<std::string>& indexStrings()
{
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
    // vector is never modified afterwards, so the c_str() pointers that TableIndexes hands out
    // never dangle.
    static const std::vector<std::string> strings = [] {
        std::vector<std::string> v;
        // Reserving the full size up front means push_back never reallocates, although the final
        // vector is fixed either way once the lambda returns.
        v.reserve(kDictionary.size());
        for (const TableDef& def : kDictionary) v.push_back(buildIndexes(def));
        return v;
    }();
    return strings;
}

} // namespace

// For a family entry (prefixLength > 0), only the first prefixLength letters of both names are
// compared. With NMK27 and length 5, "NMK2701" matches because its first five letters are "NMK27".
// "NMK2" does not match: substr clamps it to "NMK2", which differs from "NMK27". Every other entry
// needs the whole name to be equal. The caller must pass an already upper-cased base name, because
// the comparison is case-sensitive.
bool TableDef::matches(std::string_view upperBaseName) const
{
    const std::string_view own(name);
    if (prefixLength > 0)
        return upperBaseName.substr(0, size_t(prefixLength)) == own.substr(0, size_t(prefixLength));
    return upperBaseName == own;
}

// The lookup works by address. An entry inside kDictionary finds its string at the same offset in
// indexStrings(). For instance, the fourth entry has this - data() == 3 and reads
// indexStrings()[3]. A TableDef that lives anywhere else, such as a copy made by a caller, falls
// outside the range check and gets the static empty string instead.
const std::string& TableDef::indexes() const
{
    // The static storage gives the reference a lifetime that outlasts the call, which matches the
    // lifetime of the real index strings.
    static const std::string none;
    if (this < kDictionary.data() || this >= kDictionary.data() + kDictionary.size()) return none;
    return indexStrings()[size_t(this - kDictionary.data())];
}

// Exposes the dictionary in its declared order, the same order in which FindTableDef compares
// entries.
const std::vector<TableDef>& TableDictionary() { return kDictionary; }

// Strips the folder and then the extension, then upper-cases what is left. For example,
// "C:\\data\\nmk27x.dbf" becomes "nmk27x.dbf", then "nmk27x", then "NMK27X".
std::string TableBaseName(std::string_view fileName)
{
    // Both separators are accepted, so Windows and Qt-style paths reduce the same way.
    const size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    // The last dot is looked for only after the folder is removed, so a dot in a folder name is
    // never taken for the extension. With several dots only the last part is dropped: "a.b.dbf"
    // gives "A.B". A name of only ".dbf" gives "".
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) fileName = fileName.substr(0, dot);
    std::string out(fileName);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127. Those bytes, like
    // any byte the C locale does not map, pass through unchanged.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Scans the whole dictionary rather than stopping at the first hit, so the last matching entry is
// returned. An exact entry placed after a family entry with the same leading letters would
// therefore take precedence over the family. Returns null when nothing matches, including for an
// empty base name.
const TableDef* FindTableDef(std::string_view fileName)
{
    const std::string base = TableBaseName(fileName);
    const TableDef* found = nullptr;
    for (const TableDef& def : kDictionary)
        if (def.matches(base)) found = &def;
    return found;
}

// Returns the entry's string literal, which has static storage. The result is "" both for an
// unknown file and for entries whose fields are "" (such as ZORJR), so only FindTableDef can tell
// these two cases apart.
const char* TableStruct(std::string_view fileName)
{
    const TableDef* def = FindTableDef(fileName);
    return def ? def->fields : "";
}

// c_str() of the cached index string is valid for the rest of the run, as explained at
// indexStrings. The result is "" for an unknown file and for an entry without tags, such as NMK61.
const char* TableIndexes(std::string_view fileName)
{
    const TableDef* def = FindTableDef(fileName);
    return def ? def->indexes().c_str() : "";
}

// ---------------------------------------------------------------------------
// The table-check library

namespace {

// The receiver for progress callbacks from the library. It is not owned, and null means progress
// reports are dropped. Only SetCheckProgress writes it.
TCheckProgress* checkProgress = nullptr;

// Messages from the library, and the load failure in LoadCheckDll, go to the current dialog
// provider whether or not a progress receiver is installed.
void showCheckMessage(const QString& text)
{
    zv::sys::Dialogs::current().message(text);
}

// Asks a yes/no question with Yes as the default button and a question icon; the result is true
// only for a yes answer.
bool askCheckQuestion(const QString& text)
{
    return zv::sys::Dialogs::current().yesNo(text, {}, zv::sys::DialogButton::Yes,
                                             zv::sys::DialogIcon::Question);
}

// The host callbacks take a plain void* context and const char* text so they can be called through
// C function pointers. The context is ignored: LoadCheckDll registers them with a null context.
// Text is decoded as UTF-8.
void hostMessage(void*, const char* text)
{
    showCheckMessage(QString::fromUtf8(text));
}

// Turns the dialog's bool into 1 or 0, because the callback crosses the library boundary as an
// int.
int hostConfirm(void*, const char* text)
{
    return askCheckQuestion(QString::fromUtf8(text)) ? 1 : 0;
}

// This callback and the three below it are no-ops while no receiver is installed, so the library
// can report progress at any time.
void hostCaption(void*, const char* text)
{
    if (checkProgress) checkProgress->caption(QString::fromUtf8(text));
}

void hostStatus(void*, const char* text)
{
    if (checkProgress) checkProgress->status(QString::fromUtf8(text));
}

// The percentage is passed on as received; it is not clamped to 0..100.
void hostPercent(void*, int percent)
{
    if (checkProgress) checkProgress->percent(percent);
}

// Any non-zero value means shown.
void hostVisible(void*, int visible)
{
    if (checkProgress) checkProgress->visible(visible != 0);
}

} // namespace

// The receiver must be reset to null before it is destroyed, because the progress callbacks
// dereference the stored pointer on every report.
void SetCheckProgress(TCheckProgress* progress) { checkProgress = progress; }

// These are defined here, not in the header, because the header only forward-declares QLibrary.
// The unique_ptr member needs the complete type where the destructor is generated.
TCheckDll::TCheckDll() = default;
TCheckDll::~TCheckDll() = default;

// One binding for the whole process, created on first use and destroyed at exit. LoadCheckDll and
// FreeCheckDll both work on this instance.
TCheckDll& CheckDll()
{
    static TCheckDll dll;
    return dll;
}

// A second call while the library is loaded returns true at once, even if a different `file` is
// given; FreeCheckDll must run first to switch libraries.
bool LoadCheckDll(const QString& file)
{
    TCheckDll& dll = CheckDll();
    if (dll.loaded) return true;
    // With no file given, the base name "zvcheck" is resolved in the program folder. QLibrary
    // tries the platform's library suffix when none is given.
    const QString name = file.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zvcheck"))
        : file;
    // The QLibrary is moved into the binding only after load() succeeds. A failed attempt
    // therefore destroys the local object and leaves `library`, `loaded` and the entry points as
    // they were.
    auto library = std::make_unique<QLibrary>(name);
    if (!library->load()) {
        showCheckMessage(QStringLiteral("Kunne ikke laste zvCheck.dll"));
        return false;
    }
    dll.library = std::move(library);
    // Marked as loaded before any symbol is resolved. Each entry point is looked up on its own,
    // and resolve() gives null for a missing symbol, so a loaded library can still have some
    // pointers left null. Callers must check each pointer before calling it.
    dll.loaded = true;
    dll.TabForny = reinterpret_cast<TCheckDll::TTabForny>(dll.library->resolve("TabForny"));
    dll.CheckStruct = reinterpret_cast<TCheckDll::TCheckStruct>(dll.library->resolve("CheckStruct"));
    dll.CheckIndex = reinterpret_cast<TCheckDll::TCheckIndex>(dll.library->resolve("CheckIndex"));
    dll.TabReindex = reinterpret_cast<TCheckDll::TTabReindex>(dll.library->resolve("TabReindex"));
    dll.AmAlone = reinterpret_cast<TCheckDll::TAmAlone>(dll.library->resolve("AmAlone"));
    // Host registration is optional: a library without ZvCheckSetHost still loads, but its
    // messages and progress are not routed to the program.
    if (auto setHost = reinterpret_cast<TCheckDll::TSetHost>(dll.library->resolve("ZvCheckSetHost"))) {
        // The library binds UP in its own engine from the registration file
        // the program keeps in the Windows folder.
        const std::string registration =
            QDir(zv::sys::Folders::windowsFolder()).filePath(QStringLiteral("sdecdx.udf")).toStdString();
        // The members are, in order: a null context, then the message, question, caption, status,
        // percent and visibility callbacks, then the registration path. `host` and `registration`
        // are locals that are destroyed when this block ends.
        const ZvCheckHost host{nullptr, hostMessage, hostConfirm, hostCaption,
                               hostStatus, hostPercent, hostVisible, registration.c_str()};
        setHost(&host);
    }
    // Returns true once the library is loaded, whether or not every entry point resolved.
    return true;
}

// Undoes LoadCheckDll, and does nothing when no library is loaded.
void FreeCheckDll()
{
    TCheckDll& dll = CheckDll();
    if (!dll.loaded) return;
    // The host is unregistered first, while the library is still mapped, so it no longer holds
    // pointers to the program's callbacks. Calling into it after unload() would reach code that is
    // no longer loaded.
    if (auto setHost = reinterpret_cast<TCheckDll::TSetHost>(dll.library->resolve("ZvCheckSetHost")))
        setHost(nullptr);
    // The entry points are cleared before unloading, so no caller can reach an address in the
    // unloaded module through the binding.
    dll.TabForny = nullptr;
    dll.CheckStruct = nullptr;
    dll.CheckIndex = nullptr;
    dll.TabReindex = nullptr;
    dll.AmAlone = nullptr;
    // unload() releases the module, then reset() destroys the QLibrary object. Clearing `loaded`
    // lets a later LoadCheckDll load the library again.
    dll.library->unload();
    dll.library.reset();
    dll.loaded = false;
}
