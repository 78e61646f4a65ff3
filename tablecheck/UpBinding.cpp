#include "UpBinding.h"

#include "CheckHost.h"
#include "TableFiles.h"

#include "xbase/Expression.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace zvcheck {

namespace {

std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&bindUp), &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

void bindFromTextfold()
{
    const std::string folder = ownFolder();
    const std::string lib = (std::filesystem::path(folder) / "libtextfold.so").string();
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = dlopen("libtextfold.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    using Fold = const char* (*)(const char*);
    auto fold = reinterpret_cast<Fold>(dlsym(handle, "MyUpper"));
    if (!fold) return;
    // The handle stays open for the life of the process: UP may be called
    // until the library is unloaded.
    xb::UserFunctions::instance().add("UP", [fold](const std::vector<xb::Value>& args, xb::CodePage) {
        if (args.empty() || !args[0].isChar()) return xb::Value::chars({});
        return xb::Value::chars(fold(args[0].str.c_str()));
    });
}

} // namespace

void bindUp()
{
    if (xb::UserFunctions::instance().find("UP")) return;
    const std::string file = registrationFile();
    if (!file.empty() && fileExists(file)) {
        try {
            xb::UserFunctions::instance().loadRegistrationFile(file);
        } catch (const std::exception& e) {
            showMessage("Kunne ikke laste " + file + "\r" + e.what());
        }
        if (xb::UserFunctions::instance().find("UP")) return;
    }
    bindFromTextfold();
}

} // namespace zvcheck
