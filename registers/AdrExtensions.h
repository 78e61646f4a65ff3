// The windows of the addressee register that later parts of the register
// bring: the code wizard, the code change, the business-register look-up,
// the industry-code dialog and the bulk category update. The addressee
// windows call them through these hooks; a hook left empty shows
// "Ikke tilgjengelig ennå" (FormClassRegistry.h). A part wires its window in
// its registration with one line, for example
//
//   AdrExtensions().ChangeCode = RunChangeRekv;
//
// The hooks run on the user-interface thread, modally; each says below what
// it is given and what it returns.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zv::db {
class TableDataSet;
}

struct TAdrExtensions {
    // "V" beside the code of a new addressee: the code the wizard proposes,
    // nothing when the user cancels.
    std::function<std::optional<QString>(QWidget* owner)> CodeWizard;
    // "Endre Rekv. kode" of the list: the code change and merge with the
    // current code filled in; the new code, nothing when cancelled.
    std::function<std::optional<QString>(QWidget* owner, const QString& oldCode)> ChangeCode;
    // "Br" beside the organisation number: the business-register look-up for
    // the addressee being edited (it writes the fields it finds itself).
    std::function<void(QWidget* owner, zv::db::TableDataSet& addressee)> BusinessRegister;
    // The button of the NACE look-up: the chosen industry code, nothing when
    // cancelled.
    std::function<std::optional<QString>(QWidget* owner)> NaceDialog;
    // "Oppdater Type Virksomhet og Kategorier" of the list, on its table.
    std::function<void(QWidget* owner, zv::db::TableDataSet& addressees)> UpdateCategories;
};

// The hooks of the run.
TAdrExtensions& AdrExtensions();
