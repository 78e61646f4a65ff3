// Requests of every kind with content no station would send, after a login,
// over loopback to a server on a copy of the demo folder: opens and opens
// together with odd names and settings, batches of operations of every kind
// with filters and odd handles, closes, statements, and bytes that are no
// message at all. A fixed number of them, each with a deadline: every
// one is answered, and the server then serves a station as before.
#include "testsupport/ServerFixture.h"

#include "RandomOperations.h"
#include "RawStation.h"

#include "remote/Wire.h"

#include "textfold/testing/BindUp.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using zv::test::RawStation;
using zv::test::TestServer;
class Fuzz {
public:
    // random_ is declared before operations_, so it is already built when operations_ takes it;
    // operations_ asks this object's text() for every bytes field it fills, by the field's name.
    explicit Fuzz(uint32_t seed) : random_(seed), operations_(random_, [this](const std::string& f) { return text(f); })
    {
    }

    // Gives 0 to n-1, e.g. below(6) gives 0..5; n of 0 gives 0 rather than a modulo by zero.
    uint32_t below(uint32_t n) { return n == 0 ? 0 : uint32_t(random_() % n); }
    // True for 'percent' of the 100 values of below(100): chance(15) holds when the draw is 0..14.
    bool chance(int percent) { return below(100) < uint32_t(percent); }
    std::string bytes(size_t most)
    {
        // The length is 0 to most, both included, so empty strings come too.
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
        // Shared by every Fuzz: valid filters, broken syntax, a division by zero, an impossible
        // date, a huge repeat, nesting 2000 and 60 deep, a long run of minus signs and a
        // 100000-character name.
        static const std::vector<std::string> texts = {
            "NAVN = 'A'", "UP(NAVN) = 'AS'", "KODE > ' '", ".T.", ".F.", "1/0", "UP(", "NAVN = ", "DELETED()",
            "ANTALL * 2 > 3 .AND. .NOT. EMPTY(NAVN)", "CTOD('31.02.2020')", "SUBSTR(NAVN, -5, 99999)",
            "REPLICATE('x', 100000000)",
            std::string(2000, '(') + "1" + std::string(2000, ')'),
            std::string(60, '(') + "1" + std::string(60, ')'), std::string(2040, '-') + "1",
            "NOT NOT NOT NOT NOT .T.", std::string(100000, 'A'), "", "\xff\xfe\x00", "UP(UP(UP(UP(NAVN))))",
        };
        // 15 in 100 are random bytes of up to 80, the rest one of the texts above.
        return chance(15) ? bytes(80) : pick(texts);
    }
    std::string table()
    {
        // Names of the demo table in other spellings, a relative path out of the folder, an
        // absolute path, empty and dot names, index and memo files, a missing table and a
        // 300-character name.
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
        // The type is one of the enum's first six numbers, and every field is filled whatever the
        // type, so a value carries fields its type does not use.
        v->set_type(zvremote::Value::Type(below(6)));
        v->set_text(bytes(40));
        v->set_number(double(int32_t(random_())));
        v->set_julian(int32_t(random_()));
        v->set_logical(chance(50));
    }
    uint64_t handle(const std::vector<uint64_t>& handles)
    {
        // With no handles yet, or 15 in 100 times, a random 32-bit number stands in for a handle
        // the server gave.
        return handles.empty() || chance(15) ? uint64_t(random_()) : pick(handles);
    }

    // A bytes field's value, by the field's name.
    std::string text(const std::string& field)
    {
        static const std::vector<std::string> orders = {"NAVN", "KODE", "nosuchtag", ""};
        if (field == "expression" || field == "key_expression" || field == "for_expression") return expression();
        if (field == "tag") return chance(70) ? pick(orders) : expression();
        if (field == "table" || field == "file") return chance(60) ? std::string("NMKADR.DBF") : table();
        if (field == "database") return chance(70) ? std::string("DEMO") : database();
        // Half the records are up to 600 bytes long, the others up to 2000.
        if (field == "record") return bytes(chance(50) ? 600 : 2000);
        if (field == "request_id") return bytes(70);
        return bytes(40);
    }

    // An operation of any kind and content. Tables are never opened for
    // themselves alone: such an open would only make the others wait.
    void operation(zvremote::Operation& op, const std::vector<uint64_t>& handles, bool cursorOnly = false)
    {
        operations_.fill(op, handles, cursorOnly);
        if (op.has_open()) op.mutable_open()->set_exclusive(false);
    }

    // A table's open and the operations that follow it (on handle 0, the
    // table it opens, or on others).
    void open(zvremote::Batch& batch, const std::vector<uint64_t>& handles)
    {
        // The open always comes first in the batch, so handle 0 in the operations after it can
        // refer to it.
        zvremote::Open* o = batch.add_operations()->mutable_open();
        o->set_database(chance(70) ? std::string("DEMO") : database());
        o->set_table(chance(60) ? std::string("NMKADR.DBF") : table());
        o->set_read_only(chance(30));
        // 80 in 100 opens get 0..3 operations after them, the rest 0..39.
        for (int i = 0, n = int(chance(80) ? below(4) : below(40)); i < n; ++i) {
            zvremote::Operation* op = batch.add_operations();
            operation(*op, handles, true);
            if (chance(70)) op->set_handle(0);
        }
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
    zv::test::RandomOperations operations_;
};

// A status the server gave (any code but the ones of a server that did not
// answer in time or at all).
bool answered(const grpc::Status& s)
{
    // Errors such as INVALID_ARGUMENT, NOT_FOUND or UNIMPLEMENTED still count, as they come from
    // the server itself.
    return s.error_code() != grpc::StatusCode::DEADLINE_EXCEEDED && s.error_code() != grpc::StatusCode::UNAVAILABLE;
}

TEST(ServerFuzz, RequestsOfEveryKindWithContentNoStationSendsAreAllAnswered)
{
    zv::testing::bindUpThroughRegistration();
    TestServer server;
    ASSERT_TRUE(server.ok());
    // The server's certificate in its state folder, which both raw stations are given.
    const std::string certificate = (server.state() + QStringLiteral("/server.crt")).toStdString();
    RawStation raw(server.port(), certificate);
    // This login is the session that sends every fuzzed request below.
    ASSERT_TRUE(raw.login(TestServer::user().toStdString(), TestServer::password().toStdString()));

    // A fixed seed makes each run send the same sequence of requests.
    Fuzz fuzz(6701);
    std::vector<uint64_t> handles;
    // The handles the opens of a batch's answers gave.
    const auto keep = [&](const zvremote::BatchReply& reply) {
        // Only answers with an open add a handle, and the list stops at 40, so later batches
        // choose among at most 40 known handles.
        for (const zvremote::Answer& a : reply.answers())
            if (a.has_open() && handles.size() < 40) handles.push_back(a.open().handle());
    };
    // Tables to call: opened as a station opens them.
    for (int i = 0; i < 3; ++i) {
        // Three plain opens, so the fuzzed operations have real handles to use from the first
        // request on.
        zvremote::Batch open;
        open.add_operations()->mutable_open()->set_database("DEMO");
        open.mutable_operations(0)->mutable_open()->set_table("NMKADR.DBF");
        zvremote::BatchReply reply;
        ASSERT_TRUE(raw.stub().Run(raw.context().get(), open, &reply).ok());
        keep(reply);
    }
    // Each of the three opens must have answered with a handle.
    ASSERT_EQ(handles.size(), 3u);

    // One kind of request: its name for the failure trace, how many to send, and how to send one
    // and get its status.
    struct Kind {
        const char* name;
        int count;
        std::function<grpc::Status()> send;
    };
    // Raw bytes go to a random one of these, including a method the server does not have.
    const std::vector<std::string> methods = {"/zvremote.Tables/Run", "/zvremote.Tables/Statement",
                                              "/zvremote.Tables/ListDatabases",
                                              "/zvremote.Tables/NoSuchMethod"};
    // The reply's handles are kept even when the status is an error, since the server may still
    // have answered some opens.
    const auto run = [&](const zvremote::Batch& batch) {
        zvremote::BatchReply reply;
        const grpc::Status s = raw.stub().Run(raw.context(10).get(), batch, &reply);
        keep(reply);
        return s;
    };
    // The kinds run in this order, so batches, closes and statements use the handles that the
    // opens before them gathered.
    const std::vector<Kind> kinds = {
        {"open", 150,
         [&] {
             zvremote::Batch batch;
             fuzz.open(batch, handles);
             return run(batch);
         }},
        {"open together", 60,
         [&] {
             zvremote::Batch batch;
             // 90 in 100 batches hold 0..5 opens, the rest 0..39; zero gives an empty batch.
             for (int i = 0, n = int(fuzz.below(fuzz.chance(90) ? 6 : 40)); i < n; ++i) fuzz.open(batch, handles);
             return run(batch);
         }},
        {"batch", 1500,
         [&] {
             zvremote::Batch batch;
             // At least one operation: 80 in 100 batches have 1..4, the rest 1..100.
             for (int i = 0, n = 1 + int(fuzz.chance(80) ? fuzz.below(4) : fuzz.below(100)); i < n; ++i)
                 fuzz.operation(*batch.add_operations(), handles);
             return run(batch);
         }},
        {"close", 60,
         [&] {
             zvremote::Batch batch;
             for (int i = 0, n = 1 + int(fuzz.below(4)); i < n; ++i) {
                 zvremote::Operation* close = batch.add_operations();
                 // Closed handles stay in the list, so later requests also use handles the server
                 // has closed.
                 close->set_handle(fuzz.handle(handles));
                 close->mutable_close();
             }
             return run(batch);
         }},
        {"statement", 120,
         [&] {
             zvremote::StatementRequest q;
             q.set_database(fuzz.chance(80) ? std::string("DEMO") : fuzz.database());
             q.set_statement(fuzz.statement());
             for (int i = 0, n = int(fuzz.below(3)); i < n; ++i) {
                 zvremote::SqlParameter* p = q.add_parameters();
                 // Indices from -1 to 3, so some are negative.
                 p->set_index(int(fuzz.below(5)) - 1);
                 if (fuzz.chance(30)) p->set_name(fuzz.bytes(8));
                 fuzz.value(p->mutable_value());
             }
             q.set_describe(fuzz.chance(30));
             // Half the statements have a time limit of 0, the others 0..4999 ms.
             q.set_time_limit_ms(fuzz.chance(50) ? 0 : int64_t(fuzz.below(5000)));
             q.set_with_deleted(fuzz.chance(50));
             q.set_today(int32_t(fuzz.below(3000000)));
             q.set_century_start(int32_t(fuzz.below(3000)));
             for (int i = 0, n = fuzz.chance(80) ? 0 : 1 + int(fuzz.below(4)); i < n; ++i)
                 fuzz.operation(*q.mutable_before()->add_operations(), handles);
             auto ctx = raw.context(20);
             auto reader = raw.stub().Statement(ctx.get(), q);
             zvremote::StatementReply reply;
             // The replies are only drained; the status from Finish is all that counts.
             while (reader->Read(&reply)) {
             }
             return reader->Finish();
         }},
        {"malformed bytes", 300,
         [&] {
             std::string message;
             if (fuzz.chance(50)) {
                 // A real batch cut short or with bytes flipped.
                 zvremote::Batch batch;
                 for (int i = 0, n = 1 + int(fuzz.below(4)); i < n; ++i)
                     fuzz.operation(*batch.add_operations(), handles);
                 message = batch.SerializeAsString();
                 // The batch is cut to a length from 0 to its full size, e.g. 10 bytes to 0..10,
                 // then gets up to 7 single-bit flips at random places.
                 message.resize(fuzz.below(uint32_t(message.size()) + 1));
                 for (int i = 0, n = int(fuzz.below(8)); i < n && !message.empty(); ++i)
                     message[fuzz.below(uint32_t(message.size()))] ^= char(1u << fuzz.below(8));
             } else {
                 // 90 in 100 messages are up to 300 random bytes, the rest up to 100000.
                 message = fuzz.bytes(fuzz.chance(90) ? 300 : 100000);
             }
             return raw.sendBytes(fuzz.pick(methods), message, 10);
         }},
    };

    // Each kind checks its own misses; unanswered only sums them.
    int sent = 0, unanswered = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int missed = 0;
        for (int i = 0; i < kind.count; ++i) {
            ++sent;
            // A missed request still counts as sent.
            if (!answered(kind.send())) ++missed;
        }
        EXPECT_EQ(missed, 0);
        unanswered += missed;
    }
    // 2190 requests in all, checking that no kind skipped its count.
    EXPECT_EQ(sent, 150 + 60 + 1500 + 60 + 120 + 300);

    // A session's beats with odd numbers, then the stream cut: the session
    // ends, and its token is no longer taken.
    {
        // A second station, so that ending its session leaves the fuzzing session logged in.
        RawStation beating(server.port(), certificate);
        ASSERT_TRUE(beating.login(TestServer::user().toStdString(), TestServer::password().toStdString()));
        auto ctx = beating.context(10);
        auto stream = beating.stub().Attach(ctx.get());
        for (int i = 0; i < 20; ++i) {
            zvremote::Beat beat;
            // Up to 999999 shifted left by up to 39 bits, still below 2^59, so numbers far out of
            // order and far apart.
            beat.set_sequence(uint64_t(fuzz.below(1000000)) << fuzz.below(40));
            stream->Write(beat);
        }
        stream->WritesDone();
        stream->Finish();
        QDeadlineTimer deadline(10000);
        grpc::Status status;
        // The session need not end at once, so the listing is retried until it fails or 10000 ms
        // pass; a listing still succeeding at the deadline fails the check below.
        do {
            zvremote::ListDatabasesReply list;
            status = beating.stub().ListDatabases(beating.context(5).get(), zvremote::ListDatabasesRequest(), &list);
        } while (status.ok() && !deadline.hasExpired());
        EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED);
    }

    // The server serves on, to the fuzzing session and to a new station.
    zvremote::ListDatabasesReply list;
    // The fuzzing session is still logged in and served after every request above.
    ASSERT_TRUE(raw.stub().ListDatabases(raw.context().get(), zvremote::ListDatabasesRequest(), &list).ok());
    // Only the demo folder's database is listed.
    ASSERT_EQ(list.names_size(), 1);
    EXPECT_EQ(list.names(0), "DEMO");
    auto station = server.connect();
    // A shared open of the same table the fuzzing used, through a normal station; first() must
    // succeed on it.
    auto addressees = station->open("DEMO", "NMKADR.DBF", xb::OpenMode::Shared, false);
    EXPECT_TRUE(addressees->first());
}

} // namespace
