// A private folder for one test's files, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace xb::testing {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device rd;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "zvxb_";
        if (info) name += std::string(info->name()).substr(0, 40) + "_";
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / (name + std::to_string(rd()) + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    static std::string readAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeAll(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    // The number of records python3-dbf, another FoxPro-family engine,
    // reads from `table` here, every field of each (memos too); -1 when it
    // could not read them all.
    int countByPython(const std::string& table) const
    {
        const std::string script = file("tell.py");
        writeAll(script,
                 "import dbf, sys\n"
                 "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
                 "n = 0\n"
                 "for r in t:\n"
                 "    _ = [r[f] for f in t.field_names]\n"
                 "    n += 1\n"
                 "open(sys.argv[2], 'w').write(str(n))\n");
        const std::string out = file("tell.txt");
        const std::string cmd = "/usr/bin/python3 " + script + " " + table + " " + out + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return -1;
        return std::stoi(readAll(out));
    }

    // A group this user may give files and that is not its own primary
    // group (-1: none): one of its other groups, or any group for root.
    static gid_t otherGroup()
    {
        gid_t groups[256];
        const int n = ::getgroups(256, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid()) return groups[i];
        if (::geteuid() == 0) {
            ::setgrent();
            gid_t found = gid_t(-1);
            while (const struct group* g = ::getgrent())
                if (g->gr_gid != ::getegid()) {
                    found = g->gr_gid;
                    break;
                }
            ::endgrent();
            return found;
        }
        return gid_t(-1);
    }

    // The folder as a group shares it: setgid, the group `group`, files of
    // the group readable and writable by it.
    void shareWithGroup(gid_t group) const
    {
        if (::chown(path_.c_str(), uid_t(-1), group) != 0 || ::chmod(path_.c_str(), 02770) != 0)
            ADD_FAILURE() << "could not share " << path_ << " with group " << group;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            if (!e.is_regular_file()) continue;
            if (::chown(e.path().c_str(), uid_t(-1), group) != 0 || ::chmod(e.path().c_str(), 0660) != 0)
                ADD_FAILURE() << "could not share " << e.path();
        }
    }

private:
    std::filesystem::path path_;
};

} // namespace xb::testing
