// zvclipperlike: plays another xBase program of the Clipper family as it runs
// on Linux, on a table of the shared folder, so that tests can see what such
// a program sees of us and what we see of it. It opens, locks and writes the
// way those programs do, and nothing of ours:
//   - its open is marked with flock() on the DBF: LOCK_SH|LOCK_NB for shared
//     use, LOCK_EX|LOCK_NB for exclusive use (no byte at 0x7FFFFFFF);
//   - record n is locked with a classic POSIX lock (fcntl F_SETLK, owned by
//     the process, not an open-file-description lock) at 0x7FFFFFFE - n;
//   - an append holds the header lock at 0x7FFFFFFE (the same kind, waited
//     for), reads the count afresh, writes the record and the end-of-file
//     mark, then the count, then the record's keys into every tag of the
//     structural CDX under the index lock, with no change journal.
//
// Usage: zvclipperlike TABLE shared|exclusive
// It prints "open" (or "refused" and ends with 3), then answers one line per
// command read from standard input:
//   append N PREFIX   appends N records: every character field PREFIX and the
//                     record's running number, every numeric field that
//                     number; answers "appended FIRST LAST"
//   lock R            "locked" or "busy"
//   unlock R          "unlocked"
//   count             "count N" (the header's record count)
//   quit              ends the program (so does the end of the input)
// A command that fails answers "error TEXT".
#include "xbase/CdxFile.h"
#include "xbase/DbfHeader.h"
#include "xbase/Expression.h"
#include "xbase/FieldCodec.h"
#include "xbase/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr off_t kHeaderLock = 0x7FFFFFFE;

class Bytes : public xb::RecordContext {
public:
    Bytes(const xb::Schema& schema, std::string bytes, uint32_t recno)
        : schema_(schema), bytes_(std::move(bytes)), recno_(recno) {}
    const xb::Schema& schema() const override { return schema_; }
    xb::Value fieldValue(int index) const override
    {
        const xb::Field& f = schema_.fields[size_t(index)];
        return xb::decodeField(f, std::string_view(bytes_).substr(f.offset, f.width));
    }
    uint32_t recno() const override { return recno_; }
    bool deleted() const override { return bytes_[0] == '*'; }
    const std::string* recordBytes() const override { return &bytes_; }

private:
    const xb::Schema& schema_;
    std::string bytes_;
    uint32_t recno_;
};

bool posixLock(int fd, short type, off_t at, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    while (::fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

struct Tag {
    int number;
    xb::Expression key;
    std::optional<xb::Expression> forClause;
};

class Program {
public:
    Program(const std::string& path, int fd) : path_(path), fd_(fd)
    {
        readHeader();
        if (!header_.hasStructuralIndex()) return;
        const std::string cdxPath = xb::findExisting(xb::siblingPath(path_, ".cdx"));
        if (cdxPath.empty()) return;
        const auto resolver = [this](xb::CdxTag& t) {
            const auto type = xb::Expression::compile(t.keyExpression, schema_).resultType();
            t.fill = type == xb::Value::Type::Char ? ' ' : '\0';
        };
        cdx_ = xb::CdxFile::openWithoutJournal(cdxPath, resolver);
        const auto& tags = cdx_->tags();
        for (size_t t = 0; t < tags.size(); ++t) {
            Tag tag{int(t), xb::Expression::compile(tags[t].keyExpression, schema_), std::nullopt};
            if (!tags[t].forExpression.empty())
                tag.forClause = xb::Expression::compile(tags[t].forExpression, schema_);
            tags_.push_back(std::move(tag));
        }
    }

    std::string run(const std::string& line)
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "append") {
            uint32_t n = 0;
            std::string prefix;
            in >> n >> prefix;
            uint32_t first = 0, last = 0;
            for (uint32_t i = 0; i < n; ++i) {
                last = append(prefix);
                if (!first) first = last;
            }
            return "appended " + std::to_string(first) + " " + std::to_string(last);
        }
        if (word == "lock" || word == "unlock") {
            uint32_t r = 0;
            in >> r;
            if (word == "unlock") {
                posixLock(fd_, F_UNLCK, kHeaderLock - off_t(r), false);
                return "unlocked";
            }
            return posixLock(fd_, F_WRLCK, kHeaderLock - off_t(r), false) ? "locked" : "busy";
        }
        if (word == "count") return "count " + std::to_string(countNow());
        return "error unknown command " + word;
    }

private:
    void readHeader()
    {
        std::string first(xb::DbfHeader::kRecordSize, '\0');
        if (::pread(fd_, first.data(), first.size(), 0) != ssize_t(first.size())) throw std::runtime_error("short header");
        std::string all(xb::DbfHeader::declaredLength(first), '\0');
        if (::pread(fd_, all.data(), all.size(), 0) != ssize_t(all.size())) throw std::runtime_error("short header");
        struct stat st {};
        ::fstat(fd_, &st);
        header_ = xb::DbfHeader::parse(all, uint64_t(st.st_size), path_);
        schema_.fields = header_.fields;
    }

    uint32_t countNow() const
    {
        unsigned char b[4] = {};
        if (::pread(fd_, b, 4, 4) != 4) throw std::runtime_error("cannot read the count");
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }

    std::string recordFor(const std::string& prefix, uint32_t recno) const
    {
        std::string rec(header_.recordLength, ' ');
        for (const xb::Field& f : schema_.fields) {
            if (f.type == 'C')
                xb::encodeField(f, xb::Value::chars(prefix + std::to_string(recno)), rec.data() + f.offset, path_);
            else if (f.type == 'N' || f.type == 'F')
                xb::encodeField(f, xb::Value::number(recno), rec.data() + f.offset, path_);
        }
        return rec;
    }

    uint32_t append(const std::string& prefix)
    {
        if (!posixLock(fd_, F_WRLCK, kHeaderLock, true)) throw std::runtime_error("header lock");
        const uint32_t recno = countNow() + 1;
        const std::string rec = recordFor(prefix, recno);
        const off_t at = off_t(header_.headerLength) + off_t(recno - 1) * header_.recordLength;
        const std::string bytes = rec + char(0x1A);
        unsigned char count[4];
        for (int i = 0; i < 4; ++i) count[i] = uint8_t(recno >> (8 * i));
        const bool written = ::pwrite(fd_, bytes.data(), bytes.size(), at) == ssize_t(bytes.size()) &&
                             ::pwrite(fd_, count, 4, 4) == 4;
        if (!written) {
            posixLock(fd_, F_UNLCK, kHeaderLock, false);
            throw std::runtime_error(std::strerror(errno));
        }
        if (cdx_) {
            const Bytes context(schema_, rec, recno);
            cdx_->lockWrite();
            std::string key;
            for (const Tag& t : tags_) {
                if (t.forClause && !t.forClause->test(context)) continue;
                t.key.key(context, key);
                cdx_->insert(t.number, key, recno);
            }
            cdx_->unlockWrite();
        }
        posixLock(fd_, F_UNLCK, kHeaderLock, false);
        return recno;
    }

    std::string path_;
    int fd_;
    xb::DbfHeader header_;
    xb::Schema schema_;
    std::unique_ptr<xb::CdxFile> cdx_;
    std::vector<Tag> tags_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "shared") != 0 && std::strcmp(argv[2], "exclusive") != 0)) {
        std::fprintf(stderr, "bruk: zvclipperlike TABELL shared|exclusive\n");
        return 2;
    }
    const std::string path = xb::findExisting(argv[1]);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::printf("error cannot open %s\n", argv[1]);
        return 2;
    }
    // The index function UP of the data folder's tags, as such a program
    // links its own: MyUpper of the textfold library beside this program.
    try {
        xb::UserFunctions::instance().bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
    } catch (const xb::Error&) {
        // Tables whose tags use UP then fail to open here, and say so.
    }
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        std::printf("refused\n");
        std::fflush(stdout);
        return 3;
    }
    try {
        Program program(path, fd);
        std::printf("open\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line) && line != "quit") {
            std::string answer;
            try {
                answer = program.run(line);
            } catch (const std::exception& e) {
                answer = std::string("error ") + e.what();
            }
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 2;
    }
    return 0;
}
