// Requests of every kind with content no station would send, after a login,
// over loopback to a server on a copy of the demo folder: opens and opens
// together with odd names and settings, cursor calls with filters, settings
// before them and calls along with them, closes, statements, and bytes that
// are no message at all. A fixed number of them, each with a deadline: every
// one is answered, and the server then serves a station as before.
#include "testsupport/ServerFixture.h"

#include "RawStation.h"

#include "remote/Wire.h"

#include "textfold/testing/BindUp.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using zv::test::RawStation;
using zv::test::TestServer;
using R = zvremote::CursorRequest;

class Fuzz {
public:
    explicit Fuzz(uint32_t seed) : random_(seed) {}

    uint32_t below(uint32_t n) { return n == 0 ? 0 : uint32_t(random_() % n); }
    bool chance(int percent) { return below(100) < uint32_t(percent); }
    std::string bytes(size_t most)
    {
        std::string s(below(uint32_t(most) + 1), '\0');
        for (char& ch : s) ch = char(random_() & 0xff);
        return s;
    }
    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[below(uint32_t(from.size()))];
    }

    // Filters and keys of all shapes: good ones, broken ones, deep and long.
    std::string expression()
    {
        static const std::vector<std::string> texts = {
            "NAVN = 'A'", "UP(NAVN) = 'AS'", "KODE > ' '", ".T.", ".F.", "1/0", "UP(", "NAVN = ", "DELETED()",
            "ANTALL * 2 > 3 .AND. .NOT. EMPTY(NAVN)", "CTOD('31.02.2020')", "SUBSTR(NAVN, -5, 99999)",
            "REPLICATE('x', 100000000)",
            std::string(2000, '(') + "1" + std::string(2000, ')'),
            std::string(60, '(') + "1" + std::string(60, ')'), std::string(2040, '-') + "1",
            "NOT NOT NOT NOT NOT .T.", std::string(100000, 'A'), "", "\xff\xfe\x00", "UP(UP(UP(UP(NAVN))))",
        };
        return chance(15) ? bytes(80) : pick(texts);
    }
    std::string table()
    {
        static const std::vector<std::string> names = {"NMKADR.DBF", "nmkadr", "NMKADR", "NMK50.DBF", "../NMKADR.DBF",
                                                       "/etc/passwd", "", ".", "..", "NMKADR.CDX", "NMKADR.FPT",
                                                       "FINNES.DBF", std::string(300, 'X')};
        return chance(10) ? bytes(20) : pick(names);
    }
    std::string database()
    {
        static const std::vector<std::string> names = {"DEMO", "demo", "..", "../..", "/", "", "DEMO/..", "DEMO/../DEMO",
                                                       "\\\\server\\share"};
        return chance(10) ? bytes(20) : pick(names);
    }
    void value(zvremote::Value* v)
    {
        v->set_type(zvremote::Value::Type(below(6)));
        v->set_text(bytes(40));
        v->set_number(double(int32_t(random_())));
        v->set_julian(int32_t(random_()));
        v->set_logical(chance(50));
    }
    uint64_t handle(const std::vector<uint64_t>& handles)
    {
        return handles.empty() || chance(15) ? uint64_t(random_()) : pick(handles);
    }

    // A cursor request of any operation and content; `depth` more levels of
    // settings before it and calls along with it.
    void request(R& r, const std::vector<uint64_t>& handles, int depth)
    {
        static const std::vector<R::Op> ops = {
            R::NONE, R::FIRST, R::LAST, R::NEXT, R::PRIOR, R::GO, R::SEEK, R::REFRESH_RECORD, R::SET_ORDER,
            R::SET_DESCENDING, R::SET_SCOPE, R::CLEAR_SCOPE, R::OPEN_INDEX, R::TAGS, R::CREATE_TEMPORARY_TAG,
            R::SET_HIDE_DELETED, R::SET_BASE_FILTER, R::SET_QUERY, R::SET_BITMAP, R::SET_ENVIRONMENT, R::COUNT,
            R::RECNOS, R::SHOWS, R::PASSES, R::READ, R::REFRESH, R::WRITE, R::APPEND, R::SET_DELETED, R::MEMO,
            R::LOCK_RECORD, R::UNLOCK_RECORD, R::IS_RECORD_LOCKED, R::UNLOCK_FILE, R::FILTER_BY_EXPRESSION,
            R::SEEK_MANY, R::Op(77), R::Op(-3)};
        r.set_handle(handle(handles));
        r.set_op(pick(ops));
        r.set_recno(chance(30) ? uint32_t(random_()) : below(120));
        r.set_flag(chance(50));
        r.set_soft(chance(50));
        r.set_exact(chance(50));
        value(r.mutable_value());
        if (chance(30)) value(r.mutable_bottom());
        r.set_with_top(chance(50));
        r.set_with_bottom(chance(50));
        const std::vector<std::string> orders = {"NAVN", "KODE", "nosuchtag", ""};
        r.set_text(r.op() == R::SET_ORDER && chance(70) ? pick(orders) : expression());
        r.set_record(bytes(chance(50) ? 600 : 2000));
        for (int i = 0, n = int(below(3)); i < n; ++i) {
            zvremote::MemoWrite* m = r.add_memos();
            m->set_field(int(below(40)) - 5);
            m->set_text(bytes(200));
        }
        r.set_field(int(below(60)) - 5);
        for (int i = 0, n = int(below(6)); i < n; ++i) r.add_recnos(chance(50) ? uint32_t(random_()) : below(200));
        r.set_bits(bytes(64));
        r.set_century_start(int32_t(random_()));
        r.mutable_tag()->set_name(bytes(12));
        r.mutable_tag()->set_key_expression(expression());
        r.mutable_tag()->set_for_expression(chance(50) ? std::string() : expression());
        r.set_with_record(chance(30));
        r.set_at(below(200));
        r.set_with_memos(chance(30));
        for (int i = 0, n = int(below(3)); i < n; ++i) r.add_close(handle(handles));
        r.set_row_along(chance(50) ? 0 : below(300));
        r.set_ahead(chance(50) ? 0 : uint32_t(random_()));
        if (chance(20)) r.set_request_id(bytes(70));
        r.set_only_if_made(chance(30));
        for (int i = 0, n = int(r.op() == R::SEEK_MANY ? below(300) : below(3)); i < n; ++i) value(r.add_keys());
        if (depth > 0) {
            for (int i = 0, n = int(chance(80) ? below(4) : below(100)); i < n; ++i)
                request(*r.add_before(), handles, depth - 1);
            for (int i = 0, n = int(chance(80) ? below(4) : below(30)); i < n; ++i) {
                R* along = r.add_along();
                request(*along, handles, depth - 1);
                if (chance(70)) along->set_op(R::SEEK_MANY);
            }
        }
    }

    void open(zvremote::OpenRequest& o, const std::vector<uint64_t>& handles)
    {
        o.set_database(chance(70) ? std::string("DEMO") : database());
        o.set_table(chance(60) ? std::string("NMKADR.DBF") : table());
        o.set_read_only(chance(30));
        for (int i = 0, n = int(chance(80) ? below(4) : below(40)); i < n; ++i) {
            R* s = o.add_settings();
            request(*s, handles, 0);
            if (chance(70)) {
                static const std::vector<R::Op> settings = {R::SET_ENVIRONMENT, R::SET_HIDE_DELETED, R::SET_ORDER,
                                                            R::SET_DESCENDING, R::SET_SCOPE};
                s->set_op(pick(settings));
            }
        }
        o.set_first(chance(60));
        o.set_list(chance(30));
        for (int i = 0, n = int(below(3)); i < n; ++i) o.add_close(handle(handles));
    }

    std::string statement()
    {
        static const std::vector<std::string> texts = {
            "SELECT * FROM NMKADR", "SELECT NAVN, COUNT(*) FROM NMKADR GROUP BY NAVN", "SELECT * FROM NMKADR WHERE NAVN = ?",
            "SELECT", "DELETE FROM NMKADR", "PRAGMA table_info(NMKADR)",
            "ATTACH DATABASE '/tmp/x' AS x", "SELECT * FROM '../../etc/passwd'", "SELECT UP(NAVN) FROM NMKADR",
            "SELECT * FROM FINNES", "", std::string(5000, '('),
        };
        return chance(15) ? bytes(100) : pick(texts);
    }

private:
    std::mt19937 random_;
};

// A status the server gave (any code but the ones of a server that did not
// answer in time or at all).
bool answered(const grpc::Status& s)
{
    return s.error_code() != grpc::StatusCode::DEADLINE_EXCEEDED && s.error_code() != grpc::StatusCode::UNAVAILABLE;
}

TEST(ServerFuzz, RequestsOfEveryKindWithContentNoStationSendsAreAllAnswered)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server;
    ASSERT_TRUE(server.ok());
    const std::string certificate = (server.state() + QStringLiteral("/server.crt")).toStdString();
    RawStation raw(server.port(), certificate);
    ASSERT_TRUE(raw.login(TestServer::user().toStdString(), TestServer::password().toStdString()));

    Fuzz fuzz(6701);
    std::vector<uint64_t> handles;
    // Tables to call: opened as a station opens them.
    for (int i = 0; i < 3; ++i) {
        zvremote::OpenRequest o;
        o.set_database("DEMO");
        o.set_table("NMKADR.DBF");
        zvremote::OpenReply reply;
        ASSERT_TRUE(raw.stub().Open(raw.context().get(), o, &reply).ok());
        handles.push_back(reply.handle());
    }

    struct Kind {
        const char* name;
        int count;
        std::function<grpc::Status()> send;
    };
    const std::vector<std::string> methods = {"/zvremote.Tables/Open", "/zvremote.Tables/OpenAll",
                                              "/zvremote.Tables/Call", "/zvremote.Tables/Close",
                                              "/zvremote.Tables/Statement", "/zvremote.Tables/ListDatabases",
                                              "/zvremote.Tables/NoSuchMethod"};
    const std::vector<Kind> kinds = {
        {"open", 150,
         [&] {
             zvremote::OpenRequest o;
             fuzz.open(o, handles);
             zvremote::OpenReply reply;
             const grpc::Status s = raw.stub().Open(raw.context(10).get(), o, &reply);
             if (s.ok() && handles.size() < 40) handles.push_back(reply.handle());
             return s;
         }},
        {"open together", 60,
         [&] {
             zvremote::OpenBatch batch;
             for (int i = 0, n = int(fuzz.below(fuzz.chance(90) ? 6 : 40)); i < n; ++i) fuzz.open(*batch.add_opens(), handles);
             zvremote::OpenBatchReply reply;
             const grpc::Status s = raw.stub().OpenAll(raw.context(10).get(), batch, &reply);
             for (const zvremote::OpenOutcome& o : reply.outcomes())
                 if (o.code() == 0 && handles.size() < 40) handles.push_back(o.reply().handle());
             return s;
         }},
        {"call", 1500,
         [&] {
             R r;
             fuzz.request(r, handles, 2);
             zvremote::CursorReply reply;
             return raw.stub().Call(raw.context(10).get(), r, &reply);
         }},
        {"close", 60,
         [&] {
             zvremote::Handle h;
             h.set_handle(fuzz.handle(handles));
             for (int i = 0, n = int(fuzz.below(4)); i < n; ++i) h.add_more(fuzz.handle(handles));
             zvremote::Empty reply;
             return raw.stub().Close(raw.context(10).get(), h, &reply);
         }},
        {"statement", 120,
         [&] {
             zvremote::SqlRequest q;
             q.set_database(fuzz.chance(80) ? std::string("DEMO") : fuzz.database());
             q.set_statement(fuzz.statement());
             for (int i = 0, n = int(fuzz.below(3)); i < n; ++i) {
                 zvremote::SqlParameter* p = q.add_parameters();
                 p->set_index(int(fuzz.below(5)) - 1);
                 if (fuzz.chance(30)) p->set_name(fuzz.bytes(8));
                 fuzz.value(p->mutable_value());
             }
             q.set_describe(fuzz.chance(30));
             q.set_time_limit_ms(fuzz.chance(50) ? 0 : int64_t(fuzz.below(5000)));
             q.set_with_deleted(fuzz.chance(50));
             q.set_today(int32_t(fuzz.below(3000000)));
             q.set_century_start(int32_t(fuzz.below(3000)));
             for (int i = 0, n = int(fuzz.below(3)); i < n; ++i) q.add_close(fuzz.handle(handles));
             auto ctx = raw.context(20);
             auto reader = raw.stub().Statement(ctx.get(), q);
             zvremote::SqlReply reply;
             while (reader->Read(&reply)) {
             }
             return reader->Finish();
         }},
        {"malformed bytes", 300,
         [&] {
             std::string message;
             if (fuzz.chance(50)) {
                 // A real request cut short or with bytes flipped.
                 R r;
                 fuzz.request(r, handles, 1);
                 message = r.SerializeAsString();
                 message.resize(fuzz.below(uint32_t(message.size()) + 1));
                 for (int i = 0, n = int(fuzz.below(8)); i < n && !message.empty(); ++i)
                     message[fuzz.below(uint32_t(message.size()))] ^= char(1u << fuzz.below(8));
             } else {
                 message = fuzz.bytes(fuzz.chance(90) ? 300 : 100000);
             }
             return raw.sendBytes(fuzz.pick(methods), message, 10);
         }},
    };

    int sent = 0, unanswered = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int missed = 0;
        for (int i = 0; i < kind.count; ++i) {
            ++sent;
            if (!answered(kind.send())) ++missed;
        }
        EXPECT_EQ(missed, 0);
        unanswered += missed;
    }
    EXPECT_EQ(sent, 150 + 60 + 1500 + 60 + 120 + 300);

    // A session's beats with odd numbers, then the stream cut: the session
    // ends, and its token is no longer taken.
    {
        RawStation beating(server.port(), certificate);
        ASSERT_TRUE(beating.login(TestServer::user().toStdString(), TestServer::password().toStdString()));
        auto ctx = beating.context(10);
        auto stream = beating.stub().Attach(ctx.get());
        for (int i = 0; i < 20; ++i) {
            zvremote::Beat beat;
            beat.set_sequence(uint64_t(fuzz.below(1000000)) << fuzz.below(40));
            stream->Write(beat);
        }
        stream->WritesDone();
        stream->Finish();
        QDeadlineTimer deadline(10000);
        grpc::Status status;
        do {
            zvremote::DatabaseList list;
            status = beating.stub().ListDatabases(beating.context(5).get(), zvremote::Empty(), &list);
        } while (status.ok() && !deadline.hasExpired());
        EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }

    // The server serves on, to the fuzzing session and to a new station.
    zvremote::DatabaseList list;
    ASSERT_TRUE(raw.stub().ListDatabases(raw.context().get(), zvremote::Empty(), &list).ok());
    ASSERT_EQ(list.names_size(), 1);
    EXPECT_EQ(list.names(0), "DEMO");
    auto station = server.connect();
    auto addressees = station->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    EXPECT_TRUE(addressees->first());
}

} // namespace
