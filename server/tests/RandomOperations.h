// Operations of any kind with content no station would send, made by
// walking the protocol's own description of each operation's message: every
// field set at random, so a new operation or field is fuzzed without a word
// here. Bytes come from the caller, who knows which texts are worth trying
// (expressions, file names, records).
#pragma once

#include "remote/zvremote.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zv::test {

class RandomOperations {
public:
    // `bytes(field)`: a value for a bytes field, by the field's name.
    RandomOperations(std::mt19937& random, std::function<std::string(const std::string& field)> bytes)
        : random_(random), bytes_(std::move(bytes))
    {
    }

    uint32_t below(uint32_t n) { return n == 0 ? 0 : uint32_t(random_() % n); }
    bool chance(int percent) { return below(100) < uint32_t(percent); }

    // An operation of a kind picked at random (Close and Open among them,
    // unless `cursorOnly`), on one of `handles` or any number.
    void fill(zvremote::Operation& op, const std::vector<uint64_t>& handles, bool cursorOnly = false)
    {
        op.Clear();
        op.set_handle(handles.empty() || chance(15) ? uint64_t(random_()) : handles[below(uint32_t(handles.size()))]);
        const google::protobuf::OneofDescriptor* kinds = zvremote::Operation::descriptor()->oneof_decl(0);
        const google::protobuf::FieldDescriptor* kind = nullptr;
        do {
            kind = kinds->field(int(below(uint32_t(kinds->field_count()))));
        } while (cursorOnly && (kind->name() == "open" || kind->name() == "close"));
        fillMessage(*op.GetReflection()->MutableMessage(&op, kind), 2);
    }

    // Every field of `m` set at random; messages within it to `depth` levels.
    void fillMessage(google::protobuf::Message& m, int depth)
    {
        using F = google::protobuf::FieldDescriptor;
        const google::protobuf::Descriptor* d = m.GetDescriptor();
        const google::protobuf::Reflection* r = m.GetReflection();
        for (int i = 0; i < d->field_count(); ++i) {
            const F* f = d->field(i);
            if (f->cpp_type() == F::CPPTYPE_MESSAGE && depth == 0) continue;
            // Keys are many in a station's seeks ahead: more than the server takes too.
            const int n = !f->is_repeated() ? 1 : int(f->name() == "keys" ? below(300) : below(chance(90) ? 4 : 40));
            for (int k = 0; k < n; ++k) {
                switch (f->cpp_type()) {
                case F::CPPTYPE_INT32: {
                    const int32_t v = chance(30) ? int32_t(random_()) : int32_t(below(60)) - 5;
                    f->is_repeated() ? r->AddInt32(&m, f, v) : r->SetInt32(&m, f, v);
                    break;
                }
                case F::CPPTYPE_INT64: {
                    const int64_t v = chance(50) ? 0 : int64_t(below(5000));
                    f->is_repeated() ? r->AddInt64(&m, f, v) : r->SetInt64(&m, f, v);
                    break;
                }
                case F::CPPTYPE_UINT32: {
                    const uint32_t v = chance(30) ? uint32_t(random_()) : below(200);
                    f->is_repeated() ? r->AddUInt32(&m, f, v) : r->SetUInt32(&m, f, v);
                    break;
                }
                case F::CPPTYPE_UINT64: {
                    const uint64_t v = uint64_t(random_());
                    f->is_repeated() ? r->AddUInt64(&m, f, v) : r->SetUInt64(&m, f, v);
                    break;
                }
                case F::CPPTYPE_DOUBLE: {
                    const double v = double(int32_t(random_()));
                    f->is_repeated() ? r->AddDouble(&m, f, v) : r->SetDouble(&m, f, v);
                    break;
                }
                case F::CPPTYPE_FLOAT: {
                    const float v = float(int32_t(random_()));
                    f->is_repeated() ? r->AddFloat(&m, f, v) : r->SetFloat(&m, f, v);
                    break;
                }
                case F::CPPTYPE_BOOL: {
                    const bool v = chance(50);
                    f->is_repeated() ? r->AddBool(&m, f, v) : r->SetBool(&m, f, v);
                    break;
                }
                case F::CPPTYPE_ENUM: {
                    // Numbers the enum does not name too.
                    const int v = int(below(uint32_t(f->enum_type()->value_count()) + 2));
                    f->is_repeated() ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
                    break;
                }
                case F::CPPTYPE_STRING: {
                    const std::string v = bytes_(f->name());
                    f->is_repeated() ? r->AddString(&m, f, v) : r->SetString(&m, f, v);
                    break;
                }
                case F::CPPTYPE_MESSAGE:
                    fillMessage(f->is_repeated() ? *r->AddMessage(&m, f) : *r->MutableMessage(&m, f), depth - 1);
                    break;
                }
            }
        }
    }

private:
    std::mt19937& random_;
    std::function<std::string(const std::string&)> bytes_;
};

} // namespace zv::test
