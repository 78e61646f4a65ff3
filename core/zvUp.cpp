/*
 * Loads the textfold library once into a process-wide holder and binds its MyUpper function.
 * UpperOem calls that function to fold a text into the key an UP index would store. LoadTextfold
 * must succeed before UpperOem returns anything but an empty string. FreeTextfold clears the
 * pointer before unloading, so TextfoldLoaded and UpperOem stop using it.
 */
#include "zvUp.h"

#include "sys/Dialogs.h"
#include "db/TableText.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace {

using TMyUpper = const char* (*)(const char*);

// A null MyUpper means not loaded. When MyUpper is set, `library` keeps the library it points into
// loaded.
struct Textfold {
    std::unique_ptr<QLibrary> library;
    TMyUpper MyUpper = nullptr;
};

Textfold& textfold()
{
    static Textfold lib;
    return lib;
}

} // namespace

bool LoadTextfold(const QString& file)
{
    Textfold& t = textfold();
    // Once MyUpper is bound, later calls return at once, so a different `file` has no effect.
    if (t.MyUpper) return true;
    const QString name = file.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("textfold"))
        : file;
    auto library = std::make_unique<QLibrary>(name);
    TMyUpper fn = nullptr;
    if (library->load()) fn = reinterpret_cast<TMyUpper>(library->resolve("MyUpper"));
    // A library that loads but lacks MyUpper is unloaded again, so nothing stays half-bound.
    if (!fn) {
        library->unload();
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke laste TEXTFOLD.DLL"));
        return false;
    }
    t.library = std::move(library);
    t.MyUpper = fn;
    return true;
}

void FreeTextfold()
{
    Textfold& t = textfold();
    if (!t.library) return;
    t.MyUpper = nullptr;
    t.library->unload();
    t.library.reset();
}

bool TextfoldLoaded() { return textfold().MyUpper != nullptr; }

std::string UpperOem(const QString& text)
{
    const Textfold& t = textfold();
    if (!t.MyUpper) return {};
    std::string oem = zv::db::encodeText(text.left(255), zv::db::CodePage::Cp850);
    // Caps the argument at 255 bytes even if the encoding yields more bytes than characters.
    if (oem.size() > 255) oem.resize(255);
    return t.MyUpper(oem.c_str());
}
