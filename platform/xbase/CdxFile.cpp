#include "CdxFile.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

// The index lock: one byte far past the data, as FoxPro-family programs use it.
constexpr off_t kLockOffset = 0x7FFFFFFE;
constexpr int kMaxDepth = 64;
// Decoded pages kept in memory before the clean ones are dropped.
constexpr size_t kCacheLimit = 65536;
// Changed pages held in exclusive use before they are written out (the cache
// writes them sooner when it is full of them).
constexpr size_t kDirtyLimit = kCacheLimit / 2;

const char* const kOperation = "Indeks";

bool indexLock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool isNoPage(uint32_t p) { return p == 0 || p == kNoPage; }

std::string paddedName(const std::string& name)
{
    std::string n = name;
    n.resize(CdxTag::kNameLength, ' ');
    return n;
}

// Guards of the re-entrant index lock.
struct ReadGuard {
    CdxFile& f;
    explicit ReadGuard(CdxFile& file) : f(file) { f.lockRead(); }
    ~ReadGuard() { f.unlockRead(); }
};
struct WriteGuard {
    CdxFile& f;
    explicit WriteGuard(CdxFile& file) : f(file) { f.lockWrite(); }
    // Releasing writes the changed pages; a failure there is reported unless
    // another error is already on its way.
    ~WriteGuard() noexcept(false)
    {
        if (std::uncaught_exceptions() == 0) {
            f.unlockWrite();
            return;
        }
        try {
            f.unlockWrite();
        } catch (...) {
        }
    }
};

} // namespace

bool CdxFile::Target::reached(std::string_view k, uint32_t r) const
{
    const int c = key.empty() ? 0 : std::memcmp(k.data(), key.data(), key.size());
    if (c != 0) return c > 0;
    if (after) return false;
    if (key.size() < k.size()) return true;
    return r >= recno;
}

// ---------------------------------------------------------------- open/close

CdxFile::CdxFile(std::string path, int fd, bool exclusive, bool readOnly, KeyTypeResolver resolver)
    : path_(std::move(path)), fd_(fd), exclusive_(exclusive), readOnly_(readOnly),
      resolver_(std::move(resolver))
{
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool exclusive, bool readOnly,
                                       KeyTypeResolver resolver)
{
    const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw Error(errno == ENOENT ? Error::Kind::NotFound : Error::Kind::Io, path, kOperation,
                    systemText(errno));
    std::unique_ptr<CdxFile> f(new CdxFile(path, fd, exclusive, readOnly, std::move(resolver)));
    if (exclusive) {
        f->loadHeader();
        f->loadTags();
        f->loaded_ = true;
    } else {
        f->lockRead();  // loads the header and tags
        f->unlockRead();
    }
    return f;
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path, bool exclusive)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error(Error::Kind::Io, path, kOperation, systemText(errno));
    std::unique_ptr<CdxFile> f(new CdxFile(path, fd, exclusive, false, {}));
    f->loaded_ = true;  // nothing to read: the file is written from scratch
    std::vector<CdxKeys> none;
    f->rebuildAll({}, none);
    return f;
}

std::unique_ptr<CdxFile> CdxFile::createInMemory(const std::string& name)
{
    std::unique_ptr<CdxFile> f(new CdxFile(name, -1, true, false, {}));
    f->memory_ = true;
    f->loaded_ = true;
    std::vector<CdxKeys> none;
    f->rebuildAll({}, none);
    return f;
}

CdxFile::~CdxFile()
{
    try {
        if (!readOnly_ && !memory_) writeBack();
    } catch (...) {
        // A destructor cannot report; an explicit flush() does.
    }
    if (fd_ >= 0) ::close(fd_);
}

void CdxFile::damaged(const CdxTag& tag, const std::string& what) const
{
    const std::string where = tag.header == 0 ? std::string("tagkatalogen") : "taggen " + tag.name;
    throw Error(Error::Kind::Damaged, path_, kOperation, "skadet indeks, " + where + ": " + what);
}

void CdxFile::loadHeader()
{
    uint8_t buf[CdxTag::kHeaderSize];
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    fileEnd_ = (uint64_t(st.st_size) + kPageSize - 1) / kPageSize * kPageSize;
    if (fileEnd_ < CdxTag::kHeaderSize + kPageSize)
        throw Error(Error::Kind::Damaged, path_, kOperation, "filen er for kort til å være en indeks");
    readBytes(0, buf, sizeof buf);
    try {
        dir_ = CdxTag::decode(buf, 0);
    } catch (const std::exception& e) {
        throw Error(Error::Kind::Damaged, path_, kOperation, std::string("ikke en sammensatt indeks: ") + e.what());
    }
    if (dir_.keyLen != CdxTag::kNameLength)
        throw Error(Error::Kind::Damaged, path_, kOperation, "ikke en sammensatt indeks");
    dir_.fill = ' ';
    freeHead_ = cdx::readLe32(buf + 4);
    version_ = cdx::readBe32(buf + 8);
}

void CdxFile::loadTags()
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    verify(-1, [&](std::string_view key, uint32_t header) { entries.emplace_back(normalTagName(key), header); });
    std::vector<CdxTag> tags;
    for (const auto& [name, header] : entries) {
        if (header % kPageSize != 0 || header < CdxTag::kHeaderSize || header + CdxTag::kHeaderSize > fileEnd_)
            damaged(dir_, "taghodet til " + name + " ligger utenfor filen");
        uint8_t buf[CdxTag::kHeaderSize];
        readBytes(header, buf, sizeof buf);
        CdxTag t;
        try {
            t = CdxTag::decode(buf, header);
        } catch (const std::exception& e) {
            CdxTag named;
            named.name = name;
            named.header = header;
            damaged(named, e.what());
        }
        t.name = name;
        if (resolver_) {
            try {
                resolver_(t);
            } catch (const std::exception& e) {
                throw Error(Error::Kind::Syntax, path_, kOperation,
                            "taggen " + name + ": nøkkeluttrykket \"" + t.keyExpression +
                                "\" kan ikke leses: " + e.what());
            }
        }
        tags.push_back(std::move(t));
    }
    std::sort(tags.begin(), tags.end(), [](const CdxTag& a, const CdxTag& b) { return a.header < b.header; });
    tags_ = std::move(tags);
}

void CdxFile::dropCache()
{
    cache_.clear();
    dirty_.clear();
    freed_.clear();
    dirtyHeaders_.clear();
    headerDirty_ = false;
    bumpGeneration();
}

// Another process may have changed the file since we last held the lock.
void CdxFile::checkVersion()
{
    uint8_t buf[12];
    readBytes(0, buf, sizeof buf);
    const bool same = loaded_ && cdx::readLe32(buf) == dir_.root && cdx::readLe32(buf + 4) == freeHead_ &&
                      cdx::readBe32(buf + 8) == version_;
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    const uint64_t end = (uint64_t(st.st_size) + kPageSize - 1) / kPageSize * kPageSize;
    if (same && end == fileEnd_) return;
    dropCache();
    loadHeader();
    loadTags();
    loaded_ = true;
}

// ---------------------------------------------------------------- locking

// Called before an outermost lock, when no page is in use: a full cache
// loses a quarter of its pages, clean leaves first (the interior pages are
// on every path; dropping everything would have every following step read
// its page again). Changed pages are written first when too few are clean.
void CdxFile::trimCache()
{
    if (memory_ || cache_.size() < kCacheLimit) return;
    size_t drop = kCacheLimit / 4;
    auto sweep = [&](bool leavesOnly) {
        for (auto c = cache_.begin(); c != cache_.end() && drop > 0;) {
            if (c->second->dirty || (leavesOnly && !c->second->leaf)) {
                ++c;
            } else {
                c = cache_.erase(c);
                --drop;
            }
        }
    };
    sweep(true);
    if (drop > 0) sweep(false);
    if (drop > 0 && exclusive_ && !readOnly_) {
        writeBack();
        sweep(true);
    }
}

void CdxFile::lockRead()
{
    if (readDepth_ == 0 && writeDepth_ == 0) trimCache();
    if (exclusive_ || readDepth_ > 0 || writeDepth_ > 0) {
        ++readDepth_;
        return;
    }
    if (!indexLock(fd_, F_RDLCK)) throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    ++readDepth_;
    try {
        checkVersion();
    } catch (...) {
        unlockRead();
        throw;
    }
}

void CdxFile::unlockRead()
{
    if (--readDepth_ > 0 || writeDepth_ > 0 || exclusive_) return;
    indexLock(fd_, F_UNLCK);
}

void CdxFile::lockWrite()
{
    if (readOnly_) throw Error(Error::Kind::Invalid, path_, kOperation, "indeksen er åpnet bare for lesing");
    if (readDepth_ == 0 && writeDepth_ == 0) trimCache();
    if (exclusive_ || writeDepth_ > 0) {
        ++writeDepth_;
        return;
    }
    if (!indexLock(fd_, F_WRLCK)) throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    ++writeDepth_;
    if (readDepth_ == 0) {
        try {
            checkVersion();
        } catch (...) {
            unlockWrite();
            throw;
        }
    }
}

void CdxFile::unlockWrite()
{
    if (--writeDepth_ > 0) return;
    if (exclusive_) {
        if (dirty_.size() > kDirtyLimit) writeBack();
        return;
    }
    try {
        writeBack();
    } catch (...) {
        indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
        throw;
    }
    indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
}

void CdxFile::flush()
{
    WriteGuard g(*this);
    writeBack();
}

// ---------------------------------------------------------------- raw I/O

void CdxFile::readBytes(uint32_t offset, uint8_t* data, size_t n) const
{
    if (memory_) {
        std::memset(data, 0, n);  // every page in use is in the cache
        return;
    }
    // Nobody else writes or shortens the file in exclusive use: its pages
    // are read in place (writes go through the same page cache).
    if (exclusive_) {
        if (const char* base = view_.get(fd_, uint64_t(offset) + n)) {
            std::memcpy(data, base + offset, n);
            return;
        }
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, data + done, n - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        if (r == 0) {
            std::memset(data + done, 0, n - done);  // past the end of a short last page
            return;
        }
        done += size_t(r);
    }
}

void CdxFile::writeBytes(uint32_t offset, const uint8_t* data, size_t n)
{
    if (memory_) return;
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd_, data + done, n - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        done += size_t(r);
    }
}

// Writes changed pages, freed pages, tag headers and the compound header.
// Neighbouring pages go out in one write.
void CdxFile::writeBack()
{
    if (!changed_ && dirty_.empty() && freed_.empty() && dirtyHeaders_.empty() && !headerDirty_) return;
    if (memory_) {
        // The cache is the index; freed pages keep their links in freed_.
        dirty_.clear();
        dirtyHeaders_.clear();
        headerDirty_ = false;
        changed_ = false;
        return;
    }
    // Every block to write, encoded into one buffer, then written in runs
    // of neighbouring offsets.
    struct Block {
        uint32_t offset;
        size_t at;
        size_t size;
    };
    std::vector<Block> blocks;
    std::vector<uint8_t> bytes;
    auto add = [&](uint32_t offset, size_t size) {
        blocks.push_back({offset, bytes.size(), size});
        bytes.resize(bytes.size() + size);
        return bytes.data() + blocks.back().at;
    };
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    bytes.reserve((dirty_.size() + freed_.size()) * kPageSize + dirtyHeaders_.size() * CdxTag::kHeaderSize);
    for (const uint32_t page : dirty_) {
        auto it = cache_.find(page);
        if (it == cache_.end() || !it->second->dirty) continue;
        cdx::encodeNode(*it->second, add(page, kPageSize));
    }
    for (const auto& [page, next] : freed_) cdx::writeLe32(add(page, kPageSize), next);
    for (const auto& entry : dirtyHeaders_) {
        const uint32_t header = entry.first;
        auto it = std::find_if(tags_.begin(), tags_.end(), [&](const CdxTag& t) { return t.header == header; });
        if (it == tags_.end()) continue;
        it->encode(add(header, CdxTag::kHeaderSize));
    }
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.offset < b.offset; });
    std::vector<uint8_t> run;
    uint32_t runStart = 0;
    for (const Block& b : blocks) {
        if (!run.empty() && runStart + run.size() != b.offset) {
            writeBytes(runStart, run.data(), run.size());
            run.clear();
        }
        if (run.empty()) runStart = b.offset;
        run.insert(run.end(), bytes.begin() + long(b.at), bytes.begin() + long(b.at + b.size));
    }
    if (!run.empty()) writeBytes(runStart, run.data(), run.size());
    for (const uint32_t page : dirty_)
        if (auto it = cache_.find(page); it != cache_.end()) it->second->dirty = false;

    if (!exclusive_ && changed_) ++version_;
    uint8_t head[12];
    cdx::writeLe32(head, dir_.root);
    cdx::writeLe32(head + 4, freeHead_);
    cdx::writeBe32(head + 8, version_);
    writeBytes(0, head, sizeof head);
    dirty_.clear();
    freed_.clear();
    dirtyHeaders_.clear();
    headerDirty_ = false;
    changed_ = false;
}

// ---------------------------------------------------------------- pages

void CdxFile::checkPointer(const CdxTag& tag, uint32_t page) const
{
    if (page % kPageSize != 0 || page < CdxTag::kHeaderSize || uint64_t(page) + kPageSize > fileEnd_)
        damaged(tag, "sidepekeren " + std::to_string(page) + " peker utenfor filen");
}

std::shared_ptr<Node> CdxFile::node(const CdxTag& tag, uint32_t page)
{
    auto it = cache_.find(page);
    if (it != cache_.end()) return it->second;
    checkPointer(tag, page);
    if (memory_) damaged(tag, "siden " + std::to_string(page) + " finnes ikke");
    uint8_t buf[kPageSize];
    readBytes(page, buf, sizeof buf);
    auto n = std::make_shared<Node>();
    try {
        cdx::decodeNode(buf, page, tag.keyLen, tag.fill, *n);
    } catch (const std::runtime_error& e) {
        damaged(tag, e.what());
    }
    cache_[page] = n;
    return n;
}

// The node of `page`, to be changed: copied first when a position still
// shows the old one, and written back at the end of the write lock.
Node& CdxFile::writable(const CdxTag& tag, uint32_t page)
{
    auto it = cache_.find(page);
    if (it == cache_.end()) {
        node(tag, page);
        it = cache_.find(page);
    }
    std::shared_ptr<Node>& sp = it->second;
    if (sp.use_count() > 1) sp = std::make_shared<Node>(*sp);
    markDirty(*sp);
    changed_ = true;
    bumpGeneration();
    return *sp;
}

void CdxFile::markDirty(Node& n)
{
    if (n.dirty) return;
    n.dirty = true;
    dirty_.push_back(n.offset);
}

std::shared_ptr<Node> CdxFile::newNode(const CdxTag& tag, bool leaf)
{
    const uint32_t page = allocPage();
    auto n = std::make_shared<Node>();
    n->offset = page;
    n->leaf = leaf;
    n->keyLen = tag.keyLen;
    n->fill = tag.fill;
    cache_[page] = n;
    markDirty(*n);
    changed_ = true;
    bumpGeneration();
    return n;
}

uint32_t CdxFile::allocPage()
{
    if (!isNoPage(freeHead_)) {
        const uint32_t page = freeHead_;
        if (page % kPageSize != 0 || page < CdxTag::kHeaderSize || uint64_t(page) + kPageSize > fileEnd_)
            damaged(dir_, "listen over ledige sider peker utenfor filen");
        uint32_t next;
        if (auto it = freed_.find(page); it != freed_.end()) {
            next = it->second;
            freed_.erase(it);
        } else {
            uint8_t buf[4];
            readBytes(page, buf, 4);
            next = cdx::readLe32(buf);
        }
        freeHead_ = next;
        headerDirty_ = true;
        changed_ = true;
        return page;
    }
    const uint32_t page = uint32_t(fileEnd_);
    if (fileEnd_ + kPageSize >= uint64_t(kLockOffset))
        throw Error(Error::Kind::Invalid, path_, kOperation, "indeksfilen er full");
    fileEnd_ += kPageSize;
    return page;
}

uint32_t CdxFile::allocHeader()
{
    const uint32_t header = uint32_t(fileEnd_);
    if (fileEnd_ + CdxTag::kHeaderSize >= uint64_t(kLockOffset))
        throw Error(Error::Kind::Invalid, path_, kOperation, "indeksfilen er full");
    fileEnd_ += CdxTag::kHeaderSize;
    return header;
}

void CdxFile::freePage(uint32_t page)
{
    cache_.erase(page);
    freed_[page] = isNoPage(freeHead_) ? 0 : freeHead_;
    freeHead_ = page;
    headerDirty_ = true;
    changed_ = true;
    bumpGeneration();
}

void CdxFile::freeTree(const CdxTag& tag)
{
    std::vector<uint32_t> pages;
    std::set<uint32_t> seen;
    std::vector<uint32_t> todo{tag.root};
    while (!todo.empty()) {
        const uint32_t p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second) damaged(tag, "en side er brukt to ganger");
        auto n = node(tag, p);
        pages.push_back(p);
        if (!n->leaf) todo.insert(todo.end(), n->children.begin(), n->children.end());
    }
    for (uint32_t p : pages) freePage(p);
}

// ---------------------------------------------------------------- tags

const std::vector<CdxTag>& CdxFile::tags()
{
    ReadGuard g(*this);
    return tags_;
}

int CdxFile::findTag(std::string_view name)
{
    ReadGuard g(*this);
    const std::string n = normalTagName(name);
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i].name == n) return int(i);
    return -1;
}

const CdxTag& CdxFile::tag(int t) { return tagRef(t); }

CdxTag& CdxFile::tagRef(int t)
{
    if (t == -1) return dir_;
    if (t < 0 || size_t(t) >= tags_.size())
        throw Error(Error::Kind::NotFound, path_, kOperation, "ukjent tag nummer " + std::to_string(t));
    return tags_[size_t(t)];
}

int CdxFile::addTag(CdxTag tagDef)
{
    WriteGuard g(*this);
    tagDef.name = normalTagName(tagDef.name);
    if (tagDef.name.empty()) throw Error(Error::Kind::Invalid, path_, kOperation, "taggen mangler navn");
    if (tagDef.keyLen < 1 || tagDef.keyLen > cdx::kMaxKeyLength)
        throw Error(Error::Kind::Invalid, path_, kOperation,
                    "taggen " + tagDef.name + ": nøkkellengden " + std::to_string(tagDef.keyLen) + " er ikke tillatt");
    if (const int old = findTag(tagDef.name); old >= 0) removeTag(old);
    tagDef.options = uint8_t(CdxTag::kCompact | CdxTag::kCompound | (tagDef.unique() ? CdxTag::kUnique : 0) |
                           (tagDef.forExpression.empty() ? 0 : CdxTag::kHasFor));
    tagDef.header = allocHeader();
    auto root = newNode(tagDef, true);
    root->root = true;
    tagDef.root = root->offset;
    dirtyHeaders_[tagDef.header] = true;
    insertInto(dir_, paddedName(tagDef.name), tagDef.header);
    tags_.push_back(std::move(tagDef));
    return int(tags_.size() - 1);
}

void CdxFile::removeTag(int t)
{
    WriteGuard g(*this);
    CdxTag tag = tagRef(t);
    freeTree(tag);
    removeFrom(dir_, paddedName(tag.name), tag.header);
    freePage(tag.header + kPageSize);
    freePage(tag.header);
    dirtyHeaders_.erase(tag.header);
    tags_.erase(tags_.begin() + t);
}

namespace {

// Sort order of a bulk build: by key, equal keys by record number. The first
// 8 key bytes, taken as one number, are sorted by a stable radix sort of
// entries in record-number order; runs that share them are then sorted on
// the rest of the key.
BulkVector<uint32_t> sortedOrder(const CdxKeys& keys, bool unique)
{
    const size_t n = keys.size();
    const int len = keys.keyLen;
    const char* base = keys.keys.data();
    struct Item {
        uint64_t prefix;
        uint32_t index;
    };
    BulkVector<uint32_t> byRecno(n);
    for (size_t i = 0; i < n; ++i) byRecno[i] = uint32_t(i);
    if (!std::is_sorted(keys.recnos.begin(), keys.recnos.end()))
        std::stable_sort(byRecno.begin(), byRecno.end(),
                         [&](uint32_t a, uint32_t b) { return keys.recnos[a] < keys.recnos[b]; });
    BulkVector<Item> items(n), spare(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t p = 0;
        const auto* k = reinterpret_cast<const uint8_t*>(base + size_t(byRecno[i]) * len);
        for (int b = 0; b < 8; ++b) p = (p << 8) | (b < len ? k[b] : 0);
        items[i] = {p, byRecno[i]};
    }
    BulkVector<uint32_t>().swap(byRecno);
    std::vector<size_t> counts(size_t(1) << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const Item& it : items) ++counts[(it.prefix >> shift) & 0xFFFF];
        if (n == 0 || counts[(items[0].prefix >> shift) & 0xFFFF] == n) continue;  // the same in every key
        size_t at = 0;
        for (size_t& c : counts) {
            const size_t k = c;
            c = at;
            at += k;
        }
        for (const Item& it : items) spare[counts[(it.prefix >> shift) & 0xFFFF]++] = it;
        items.swap(spare);
    }
    BulkVector<Item>().swap(spare);
    if (len > 8) {
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && items[j].prefix == items[i].prefix) ++j;
            if (j - i > 1)
                std::stable_sort(items.begin() + long(i), items.begin() + long(j), [&](const Item& a, const Item& b) {
                    return std::memcmp(base + size_t(a.index) * len + 8, base + size_t(b.index) * len + 8, len - 8) < 0;
                });
            i = j;
        }
    }
    BulkVector<uint32_t> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (unique && !order.empty() &&
            std::memcmp(base + size_t(order.back()) * len, base + size_t(items[i].index) * len, len) == 0)
            continue;
        order.push_back(items[i].index);
    }
    return order;
}

} // namespace

void CdxFile::build(int t, CdxKeys& keys)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    if (keys.keyLen != tag.keyLen)
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": feil nøkkellengde");
    const BulkVector<uint32_t> order = sortedOrder(keys, tag.unique());
    freeTree(tag);
    writeTree(tag, keys, order);
}

void CdxFile::rebuildAll(std::vector<CdxTag> specs, std::vector<CdxKeys>& keys)
{
    rebuildAll(std::move(specs), [&](int t, CdxKeys& out) {
        if (size_t(t) < keys.size()) std::swap(out, keys[size_t(t)]);
    });
}

void CdxFile::rebuildAll(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf)
{
    WriteGuard g(*this);
    view_.drop();
    if (!memory_ && ::ftruncate(fd_, 0) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    dropCache();
    tags_.clear();
    freeHead_ = 0;
    fileEnd_ = CdxTag::kHeaderSize;
    dir_ = CdxTag{};
    dir_.keyLen = CdxTag::kNameLength;
    dir_.options = CdxTag::kCompact | CdxTag::kCompound | CdxTag::kStructure;
    auto root = newNode(dir_, true);
    root->root = true;
    dir_.root = root->offset;
    uint8_t head[CdxTag::kHeaderSize];
    dir_.encode(head);
    writeBytes(0, head, sizeof head);
    headerDirty_ = true;
    for (size_t i = 0; i < specs.size(); ++i) {
        const int t = addTag(specs[i]);
        // One tag's keys at a time: the memory of a rebuild is that of its largest tag.
        CdxKeys keys;
        keys.keyLen = tags_[size_t(t)].keyLen;
        keysOf(t, keys);
        build(t, keys);
    }
    writeBack();
}

// ---------------------------------------------------------------- bulk write

namespace {

// Encoded pages of a bulk build, written in runs of neighbouring pages.
class PageRun {
public:
    explicit PageRun(std::function<void(uint32_t, const uint8_t*, size_t)> write) : write_(std::move(write)) {}
    void put(const Node& n)
    {
        if (!bytes_.empty() && (start_ + bytes_.size() != n.offset || bytes_.size() >= (1u << 20))) flush();
        if (bytes_.empty()) start_ = n.offset;
        const size_t at = bytes_.size();
        bytes_.resize(at + kPageSize);
        cdx::encodeNode(n, bytes_.data() + at);
    }
    void flush()
    {
        if (!bytes_.empty()) write_(start_, bytes_.data(), bytes_.size());
        bytes_.clear();
    }

private:
    std::function<void(uint32_t, const uint8_t*, size_t)> write_;
    std::vector<uint8_t> bytes_;
    uint32_t start_ = 0;
};

} // namespace

// Packs sorted keys into full leaves, then builds interior levels filled to
// capacity, each level linked left to right. A file's pages go straight to
// disk (a bulk build would otherwise hold the whole tree in the cache); an
// index in memory keeps them in the cache.
void CdxFile::writeTree(CdxTag& tag, const CdxKeys& keys, const BulkVector<uint32_t>& order)
{
    const int len = tag.keyLen;
    struct Child {
        uint32_t page;
        std::string key;
        uint32_t recno;
    };
    PageRun run([this](uint32_t at, const uint8_t* data, size_t n) { writeBytes(at, data, n); });
    auto emit = [&](Node& n) {
        if (memory_) {
            auto p = std::make_shared<Node>(std::move(n));
            cache_[p->offset] = p;
            markDirty(*p);
        } else {
            cache_.erase(n.offset);
            run.put(n);
        }
    };
    auto fresh = [&](bool leaf, uint32_t left) {
        Node n;
        n.offset = allocPage();
        n.leaf = leaf;
        n.keyLen = len;
        n.fill = tag.fill;
        n.left = left;
        return n;
    };

    std::vector<Child> level;
    Node cur = fresh(true, kNoPage);
    int keyBytes = 0;
    uint32_t maxRecno = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The keys are taken in sorted order from all over the array: the
        // ones a little ahead are asked for early, so the loads overlap.
        constexpr size_t kAhead = 16;
        if (i + kAhead < order.size()) {
            __builtin_prefetch(keys.keys.data() + size_t(order[i + kAhead]) * len);
            __builtin_prefetch(keys.recnos.data() + order[i + kAhead]);
        }
        const uint32_t idx = order[i];
        const std::string_view k(keys.keys.data() + size_t(idx) * len, len);
        const uint32_t r = keys.recnos[idx];
        if (cur.size() > 0) {
            const int bytes = cdx::storedKeyBytes(k, cur.key(cur.size() - 1), tag.fill);
            const uint32_t m = std::max(maxRecno, r);
            if (int(cur.size() + 1) * cdx::leafEntryBytes(len, m) + keyBytes + bytes <= cdx::kLeafSpace) {
                cur.insert(cur.size(), k, r);
                keyBytes += bytes;
                maxRecno = m;
                continue;
            }
            Node next = fresh(true, cur.offset);
            cur.right = next.offset;
            level.push_back({cur.offset, std::string(cur.key(cur.size() - 1)), cur.recnos.back()});
            emit(cur);
            cur = std::move(next);
        }
        cur.insert(0, k, r);
        keyBytes = cdx::storedKeyBytes(k, {}, tag.fill);
        maxRecno = r;
    }
    if (cur.size() > 0) level.push_back({cur.offset, std::string(cur.key(cur.size() - 1)), cur.recnos.back()});
    cur.root = level.size() <= 1;
    tag.root = cur.offset;
    emit(cur);

    const size_t capacity = size_t(cdx::interiorCapacity(len));
    while (level.size() > 1) {
        std::vector<Child> up;
        Node n = fresh(false, kNoPage);
        for (size_t i = 0; i < level.size(); i += capacity) {
            if (i > 0) {
                Node next = fresh(false, n.offset);
                n.right = next.offset;
                emit(n);
                n = std::move(next);
            }
            for (size_t j = i; j < std::min(level.size(), i + capacity); ++j)
                n.insert(n.size(), level[j].key, level[j].recno, level[j].page);
            up.push_back({n.offset, std::string(n.key(n.size() - 1)), n.recnos.back()});
        }
        n.root = up.size() == 1;
        if (n.root) tag.root = n.offset;
        emit(n);
        level = std::move(up);
    }
    run.flush();
    dirtyHeaders_[tag.header] = true;
    changed_ = true;
    bumpGeneration();
}

// ---------------------------------------------------------------- incremental write

uint32_t CdxFile::descend(const CdxTag& tag, const Target& target, std::vector<Step>& path, bool toEnd)
{
    path.clear();
    uint32_t page = tag.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) damaged(tag, "treet er dypere enn mulig (sidene danner en løkke)");
        auto n = node(tag, page);
        if (n->leaf) return page;
        if (n->size() == 0) damaged(tag, "en indre side uten nøkler");
        size_t i = n->size() - 1;
        if (!toEnd) {
            size_t lo = 0, hi = n->size();
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (target.reached(n->key(mid), n->recnos[mid])) hi = mid;
                else lo = mid + 1;
            }
            if (lo < n->size()) i = lo;
        }
        path.push_back({page, i});
        page = n->children[i];
    }
}

namespace {
template <class Reached>
size_t lowerBound(const Node& n, const Reached& reached)
{
    size_t lo = 0, hi = n.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (reached(n.key(mid), n.recnos[mid])) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}
} // namespace

bool CdxFile::insertInto(CdxTag& tag, std::string_view key, uint32_t recno)
{
    const Target t{key, recno, false};
    std::vector<Step> path;
    const uint32_t page = descend(tag, t, path, false);
    {
        const auto found = node(tag, page);
        const size_t j = lowerBound(*found, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
        if (j < found->size() && found->key(j) == key && (tag.unique() || found->recnos[j] == recno)) return false;
        if (tag.unique()) {
            // Entries of one key stand together: one is there when the
            // entry just before the place is one of them (on this page or
            // at the end of the page before).
            if (j > 0 && found->key(j - 1) == key) return false;
            if (j == 0 && found->left != kNoPage) {
                const auto before = node(tag, found->left);
                if (before->size() > 0 && before->key(before->size() - 1) == key) return false;
            }
            if (j == found->size() && found->right != kNoPage) {
                const auto after = node(tag, found->right);
                if (after->size() > 0 && after->key(0) == key) return false;
            }
        }
    }
    Node& leaf = writable(tag, page);
    const size_t j = lowerBound(leaf, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
    leaf.insert(j, key, recno);
    settle(tag, path, page, j + 1 == leaf.size() && leaf.right == kNoPage);
    return true;
}

bool CdxFile::removeFrom(CdxTag& tag, std::string_view key, uint32_t recno)
{
    const Target t{key, recno, false};
    std::vector<Step> path;
    const uint32_t page = descend(tag, t, path, false);
    auto leaf = node(tag, page);
    const size_t j = lowerBound(*leaf, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
    if (j >= leaf->size() || leaf->key(j) != key || leaf->recnos[j] != recno) return false;
    leaf.reset();
    writable(tag, page).erase(j);
    settle(tag, path, page, false);
    return true;
}

// Restores the tree's invariants upward from a changed page: splits a page
// that overflows, drops a page that emptied, and carries a changed greatest
// key into the parent entries above it.
void CdxFile::settle(CdxTag& tag, std::vector<Step>& path, uint32_t page, bool appendedAtEnd)
{
    uint32_t cur = page;
    for (size_t level = path.size();; --level) {
        Node& n = writable(tag, cur);
        if (!cdx::fits(n)) {
            const size_t size = n.size();
            size_t s = appendedAtEnd ? size - 1 : size / 2;
            if (n.leaf) {
                while (s > 1 && cdx::leafBytes(n, 0, s) > cdx::kLeafSpace) --s;
                while (s + 1 < size && cdx::leafBytes(n, s, size) > cdx::kLeafSpace) ++s;
            }
            auto right = newNode(tag, n.leaf);
            Node& left = writable(tag, cur);
            left.moveTail(s, *right);
            right->right = left.right;
            right->left = left.offset;
            if (left.right != kNoPage) writable(tag, left.right).left = right->offset;
            left.right = right->offset;
            if (left.root) {
                left.root = false;
                auto top = newNode(tag, false);
                top->root = true;
                top->insert(0, left.key(left.size() - 1), left.recnos.back(), left.offset);
                top->insert(1, right->key(right->size() - 1), right->recnos.back(), right->offset);
                tag.root = top->offset;
                if (&tag == &dir_) headerDirty_ = true;
                else dirtyHeaders_[tag.header] = true;
                return;
            }
            const Step step = path[level - 1];
            Node& parent = writable(tag, step.page);
            std::memcpy(parent.keys.data() + step.index * tag.keyLen, left.key(left.size() - 1).data(), tag.keyLen);
            parent.recnos[step.index] = left.recnos.back();
            parent.insert(step.index + 1, right->key(right->size() - 1), right->recnos.back(), right->offset);
            appendedAtEnd = appendedAtEnd && step.index + 2 == parent.size() && parent.right == kNoPage;
            cur = step.page;
            continue;
        }
        if (n.root) {
            if (!n.leaf && n.size() == 0) {
                n.leaf = true;
                n.children.clear();
            } else if (!n.leaf && n.size() == 1) {
                const uint32_t child = n.children[0];
                freePage(cur);
                writable(tag, child).root = true;
                tag.root = child;
                if (&tag == &dir_) headerDirty_ = true;
                else dirtyHeaders_[tag.header] = true;
            }
            return;
        }
        const Step step = path[level - 1];
        if (n.size() == 0) {
            const uint32_t l = n.left, r = n.right;
            if (l != kNoPage) writable(tag, l).right = r;
            if (r != kNoPage) writable(tag, r).left = l;
            freePage(cur);
            writable(tag, step.page).erase(step.index);
            cur = step.page;
            continue;
        }
        const std::string_view last = n.key(n.size() - 1);
        const uint32_t lastRecno = n.recnos.back();
        auto p = node(tag, step.page);
        if (p->key(step.index) == last && p->recnos[step.index] == lastRecno) return;
        const std::string lastKey(last);
        p.reset();
        Node& parent = writable(tag, step.page);
        std::memcpy(parent.keys.data() + step.index * tag.keyLen, lastKey.data(), tag.keyLen);
        parent.recnos[step.index] = lastRecno;
        appendedAtEnd = false;
        cur = step.page;
    }
}

bool CdxFile::insert(int t, std::string_view key, uint32_t recno)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    if (int(key.size()) != tag.keyLen)
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": feil nøkkellengde");
    return insertInto(tag, key, recno);
}

bool CdxFile::remove(int t, std::string_view key, uint32_t recno)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    if (int(key.size()) != tag.keyLen) return false;
    return removeFrom(tag, key, recno);
}

// ---------------------------------------------------------------- reading

void CdxFile::setPosition(CdxPosition& pos, std::shared_ptr<Node> leaf, size_t index)
{
    pos.generation = generation_;
    pos.index = index;
    if (index < leaf->size()) {
        pos.key.assign(leaf->key(index));
        pos.recno = leaf->recnos[index];
    }
    pos.leaf = std::move(leaf);
}

bool CdxFile::stepRight(const CdxTag& tag, CdxPosition& pos)
{
    if (pos.index + 1 < pos.leaf->size()) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index + 1);
        return true;
    }
    uint32_t from = pos.leaf->offset;
    uint32_t page = pos.leaf->right;
    while (page != kNoPage) {
        auto n = node(tag, page);
        if (n->left != from) damaged(tag, "søskenkjeden henger ikke sammen ved siden " + std::to_string(page));
        if (n->size() > 0) {
            setPosition(pos, n, 0);
            return true;
        }
        from = page;
        page = n->right;
    }
    pos.clear();
    return false;
}

bool CdxFile::stepLeft(const CdxTag& tag, CdxPosition& pos)
{
    if (pos.index > 0 && pos.index <= pos.leaf->size()) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index - 1);
        return true;
    }
    uint32_t from = pos.leaf->offset;
    uint32_t page = pos.leaf->left;
    while (page != kNoPage) {
        auto n = node(tag, page);
        if (n->right != from) damaged(tag, "søskenkjeden henger ikke sammen ved siden " + std::to_string(page));
        if (n->size() > 0) {
            setPosition(pos, n, n->size() - 1);
            return true;
        }
        from = page;
        page = n->left;
    }
    pos.clear();
    return false;
}

bool CdxFile::seek(int t, std::string_view key, uint32_t recno, bool after, CdxPosition& pos)
{
    ReadGuard g(*this);
    const CdxTag& tag = tagRef(t);
    if (int(key.size()) > tag.keyLen) key = key.substr(0, tag.keyLen);
    const Target target{key, recno, after};
    std::vector<Step> path;
    auto leaf = node(tag, descend(tag, target, path, false));
    const size_t j = lowerBound(*leaf, [&](std::string_view k, uint32_t r) { return target.reached(k, r); });
    setPosition(pos, leaf, j);
    if (j < leaf->size()) return true;
    return stepRight(tag, pos);
}

bool CdxFile::first(int t, CdxPosition& pos) { return seek(t, {}, 0, false, pos); }

bool CdxFile::last(int t, CdxPosition& pos)
{
    ReadGuard g(*this);
    const CdxTag& tag = tagRef(t);
    std::vector<Step> path;
    auto leaf = node(tag, descend(tag, Target{}, path, true));
    setPosition(pos, leaf, leaf->size());
    if (leaf->size() > 0) {
        setPosition(pos, leaf, leaf->size() - 1);
        return true;
    }
    return stepLeft(tag, pos);
}

// Finds the entry a stale position stood on again; false when it is gone
// (pos is then on the entry that followed it).
bool CdxFile::relocate(int t, CdxPosition& pos)
{
    const std::string key = pos.key;
    const uint32_t recno = pos.recno;
    if (!seek(t, key, recno, false, pos)) return false;
    return pos.key == key && pos.recno == recno;
}

bool CdxFile::next(int t, CdxPosition& pos)
{
    ReadGuard g(*this);
    if (!pos.valid()) return false;
    if (pos.generation != generation_ && !relocate(t, pos)) return pos.valid();
    return stepRight(tagRef(t), pos);
}

bool CdxFile::prior(int t, CdxPosition& pos)
{
    ReadGuard g(*this);
    if (!pos.valid()) return false;
    if (pos.generation != generation_) {
        relocate(t, pos);
        if (!pos.valid()) return last(t, pos);
    }
    return stepLeft(tagRef(t), pos);
}

uint64_t CdxFile::count(int t, const CdxPosition& fromPos, const CdxPosition& toPos)
{
    ReadGuard g(*this);
    const CdxTag& tag = tagRef(t);
    CdxPosition from = fromPos, to = toPos;
    if (from.valid() && from.generation != generation_) relocate(t, from);
    if (to.valid() && to.generation != generation_) relocate(t, to);
    if (!from.valid()) return 0;
    if (to.valid() && to.leaf->offset == from.leaf->offset)
        return to.index > from.index ? to.index - from.index : 0;
    uint64_t total = from.leaf->size() - from.index;
    uint32_t page = from.leaf->right;
    for (uint64_t guard = 0; page != kNoPage; ++guard) {
        if (guard > fileEnd_ / kPageSize) damaged(tag, "søskenkjeden danner en løkke");
        if (to.valid() && page == to.leaf->offset) return total + to.index;
        auto n = node(tag, page);
        total += n->size();
        page = n->right;
    }
    return total;
}

uint64_t CdxFile::keyCount(int t)
{
    ReadGuard g(*this);
    CdxPosition from;
    if (!first(t, from)) return 0;
    return count(t, from, CdxPosition{});
}

void CdxFile::verify(int t, const std::function<void(std::string_view, uint32_t)>& fn)
{
    ReadGuard g(*this);
    const CdxTag& tag = tagRef(t);
    std::vector<std::vector<uint32_t>> levels;  // pages of each level, left to right
    std::set<uint32_t> seen;
    std::string lastKey;
    uint32_t lastRecno = 0;
    bool any = false;
    int leafDepth = -1;

    std::function<std::pair<std::string, uint32_t>(uint32_t, int)> visit = [&](uint32_t page, int depth) {
        if (depth > kMaxDepth) damaged(tag, "treet er dypere enn mulig");
        if (!seen.insert(page).second) damaged(tag, "siden " + std::to_string(page) + " er brukt to ganger");
        auto n = node(tag, page);
        if (size_t(depth) >= levels.size()) levels.resize(depth + 1);
        levels[depth].push_back(page);
        if (n->root != (depth == 0)) damaged(tag, "rotmerket stemmer ikke på siden " + std::to_string(page));
        if (!n->leaf) {
            if (n->size() == 0) damaged(tag, "en indre side uten nøkler");
            for (size_t i = 0; i < n->size(); ++i) {
                const auto [k, r] = visit(n->children[i], depth + 1);
                if (k != n->key(i) || r != n->recnos[i])
                    damaged(tag, "en nøkkel på den indre siden " + std::to_string(page) +
                                     " stemmer ikke med siden under");
            }
            return std::make_pair(std::string(n->key(n->size() - 1)), n->recnos.back());
        }
        if (leafDepth < 0) leafDepth = depth;
        if (leafDepth != depth) damaged(tag, "bladsidene ligger på ulike nivåer");
        for (size_t i = 0; i < n->size(); ++i) {
            const std::string_view k = n->key(i);
            const uint32_t r = n->recnos[i];
            if (any) {
                const int c = k.compare(lastKey);
                if (c < 0 || (c == 0 && (tag.unique() || r <= lastRecno)))
                    damaged(tag, "nøklene står ikke i stigende orden på siden " + std::to_string(page));
            }
            lastKey.assign(k);
            lastRecno = r;
            any = true;
            fn(k, r);
        }
        if (n->size() == 0) {
            if (depth != 0) damaged(tag, "en tom bladside");
            return std::make_pair(std::string(), uint32_t(0));
        }
        return std::make_pair(std::string(n->key(n->size() - 1)), n->recnos.back());
    };
    visit(tag.root, 0);
    for (const auto& pages : levels) {
        for (size_t i = 0; i < pages.size(); ++i) {
            auto n = node(tag, pages[i]);
            const uint32_t wantLeft = i == 0 ? kNoPage : pages[i - 1];
            const uint32_t wantRight = i + 1 == pages.size() ? kNoPage : pages[i + 1];
            if (n->left != wantLeft || n->right != wantRight)
                damaged(tag, "søskenpekerne på siden " + std::to_string(pages[i]) + " stemmer ikke");
        }
    }
}

} // namespace xb
