// The process-wide table of user functions, and the binding of functions that
// shared libraries export, named by a registration file:
//
//   [udf01]
//   DLLName32=textfold.dll
//   DLLFuncName=MyUpper
//   xBaseFuncName=UP
//   ReturnType=STRING
//   Param1Type=STRING
//
// A Windows library name is mapped to the shared library of the same base
// name (textfold.dll -> libtextfold.so), looked up without regard to letter
// case; a relative name is taken from the program's folder. The exported
// function takes and returns zero-terminated texts and may return a static
// buffer, so calls into one function never overlap.
#include "Error.h"
#include "Expression.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace xb {

namespace fs = std::filesystem;

namespace {

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return r;
}

std::string lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return r;
}

std::string trim(std::string_view s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

struct Registration {
    std::string section;
    std::map<std::string, std::string> keys;  // upper-case key -> value
};

std::vector<Registration> readRegistrations(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error(fs::exists(path) ? Error::Kind::Io : Error::Kind::NotFound, path,
                    "Lese registreringsfil for brukerfunksjoner", "filen kan ikke åpnes");
    }
    std::vector<Registration> regs;
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            regs.push_back({t.substr(1, t.size() - 2), {}});
            continue;
        }
        const size_t eq = t.find('=');
        if (eq == std::string::npos || regs.empty()) continue;
        regs.back().keys[upper(trim(t.substr(0, eq)))] = trim(t.substr(eq + 1));
    }
    return regs;
}

fs::path programFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The shared library that stands for a Windows library name.
fs::path resolveLibrary(const std::string& file, const std::string& name)
{
    fs::path p(name);
    for (const auto& part : p) {
        if (part == "..") {
            throw Error(Error::Kind::Invalid, file, "Laste brukerfunksjon", "biblioteket " + name + " peker ut av programmappen");
        }
    }
    const fs::path dir = p.is_absolute() ? p.parent_path() : (programFolder() / p).parent_path();
    const std::string base = lower(p.filename().string());
    std::string stem = base;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".dll") == 0) stem.resize(stem.size() - 4);
    const std::string wanted[] = {"lib" + stem + ".so", stem + ".so", base};
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(dir, ec)) entries.push_back(e.path());
    for (const std::string& w : wanted) {
        for (const fs::path& e : entries) {
            if (lower(e.filename().string()) == w) return e;
        }
    }
    // A versioned name only (libtextfold.so.1).
    for (const fs::path& e : entries) {
        if (lower(e.filename().string()).rfind("lib" + stem + ".so.", 0) == 0) return e;
    }
    throw Error(Error::Kind::NotFound, file, "Laste brukerfunksjon",
                "finner ikke biblioteket " + name + " i " + dir.string());
}

using Fn1 = const char* (*)(const char*);
using Fn2 = const char* (*)(const char*, const char*);
using Fn3 = const char* (*)(const char*, const char*, const char*);

UserFunction bindSymbol(void* symbol, int params, const std::string& name)
{
    auto lock = std::make_shared<std::mutex>();
    return [symbol, params, name, lock](const std::vector<Value>& args, CodePage) -> Value {
        if (int(args.size()) != params) {
            throw Error(Error::Kind::Syntax, {}, {},
                        name + "() skal ha " + std::to_string(params) + " argument" + (params == 1 ? "" : "er"));
        }
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i].type == Value::Type::Null) return {};
            if (args[i].type != Value::Type::Char) {
                throw Error(Error::Kind::Type, {}, {}, "argument " + std::to_string(i + 1) + " til " + name + "() må være tekst");
            }
        }
        std::lock_guard<std::mutex> guard(*lock);
        const char* r = nullptr;
        switch (params) {
        case 1: r = reinterpret_cast<Fn1>(symbol)(args[0].str.c_str()); break;
        case 2: r = reinterpret_cast<Fn2>(symbol)(args[0].str.c_str(), args[1].str.c_str()); break;
        default: r = reinterpret_cast<Fn3>(symbol)(args[0].str.c_str(), args[1].str.c_str(), args[2].str.c_str()); break;
        }
        return Value::chars(r ? std::string(r) : std::string());
    };
}

std::string keyOf(const Registration& r, const char* key)
{
    auto it = r.keys.find(key);
    return it == r.keys.end() ? std::string() : it->second;
}

} // namespace

UserFunctions& UserFunctions::instance()
{
    static UserFunctions table;
    return table;
}

void UserFunctions::add(const std::string& name, UserFunction fn)
{
    std::lock_guard<std::mutex> guard(tableMutex());
    fns_[upper(name)] = std::move(fn);
}

void UserFunctions::remove(const std::string& name)
{
    std::lock_guard<std::mutex> guard(tableMutex());
    fns_.erase(upper(name));
}

const UserFunction* UserFunctions::find(std::string_view name) const
{
    std::lock_guard<std::mutex> guard(tableMutex());
    auto it = fns_.find(upper(name));
    return it == fns_.end() ? nullptr : &it->second;
}

int UserFunctions::loadRegistrationFile(const std::string& path)
{
    const char* op = "Laste brukerfunksjon";
    int bound = 0;
    for (const Registration& r : readRegistrations(path)) {
        std::string library = keyOf(r, "DLLNAME32");
        if (library.empty()) library = keyOf(r, "DLLNAME");
        const std::string symbolName = keyOf(r, "DLLFUNCNAME");
        const std::string xbaseName = keyOf(r, "XBASEFUNCNAME");
        if (library.empty() || symbolName.empty() || xbaseName.empty()) {
            throw Error(Error::Kind::Syntax, path, op,
                        "[" + r.section + "] mangler DLLName32, DLLFuncName eller xBaseFuncName");
        }
        int params = 0;
        for (int i = 1; i <= 9; ++i) {
            const std::string type = upper(keyOf(r, ("PARAM" + std::to_string(i) + "TYPE").c_str()));
            if (type.empty()) break;
            if (type != "STRING") throw Error(Error::Kind::Invalid, path, op, xbaseName + ": parametertypen " + type + " støttes ikke");
            params = i;
        }
        if (params == 0) params = 1;
        if (params > 3) throw Error(Error::Kind::Invalid, path, op, xbaseName + ": mer enn tre parametre støttes ikke");
        const std::string returns = upper(keyOf(r, "RETURNTYPE"));
        if (!returns.empty() && returns != "STRING") {
            throw Error(Error::Kind::Invalid, path, op, xbaseName + ": returtypen " + returns + " støttes ikke");
        }

        bind(path, xbaseName, library, symbolName, params);
        ++bound;
    }
    return bound;
}

void UserFunctions::bindLibraryFunction(const std::string& xbaseName, const std::string& library,
                                        const std::string& symbol, int params)
{
    bind({}, xbaseName, library, symbol, params);
}

void UserFunctions::bind(const std::string& registration, const std::string& xbaseName, const std::string& library,
                         const std::string& symbolName, int params)
{
    const char* op = "Laste brukerfunksjon";
    const fs::path lib = resolveLibrary(registration, library);
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw Error(Error::Kind::Io, lib.string(), op, why ? why : "biblioteket kan ikke lastes");
    }
    std::shared_ptr<void> keep(handle, [](void* h) { dlclose(h); });
    void* symbol = dlsym(handle, symbolName.c_str());
    if (!symbol) {
        throw Error(Error::Kind::NotFound, lib.string(), op, "biblioteket har ingen funksjon " + symbolName);
    }
    {
        std::lock_guard<std::mutex> guard(tableMutex());
        libraries_.push_back(std::move(keep));
    }
    add(xbaseName, bindSymbol(symbol, params, upper(xbaseName)));
}

} // namespace xb
