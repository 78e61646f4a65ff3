// A station of the tests' own that speaks the protocol directly: it logs in
// with the server's certificate as its only trusted one and sends whatever
// it is given, including requests no station would make and bytes that are
// no message at all. Loopback only.
#pragma once

#include "remote/zvremote.grpc.pb.h"

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace zv::test {

class RawStation {
public:
    // `certificate`: the server's server.crt (its state folder).
    RawStation(int port, const std::string& certificate)
    {
        std::ifstream in(certificate);
        std::stringstream pem;
        pem << in.rdbuf();
        grpc::SslCredentialsOptions tls;
        tls.pem_root_certs = pem.str();
        grpc::ChannelArguments args;
        args.SetSslTargetNameOverride("localhost");
        args.SetInt(GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH, 256 * 1024 * 1024);
        channel_ = grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(tls), args);
        stub_ = zvremote::Tables::NewStub(channel_);
        generic_ = std::make_unique<grpc::GenericStub>(channel_);
    }

    // Logs in; false when refused.
    bool login(const std::string& user, const std::string& password)
    {
        grpc::ClientContext ctx;
        ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
        zvremote::LoginRequest in;
        in.set_user(user);
        in.set_password(password);
        zvremote::LoginReply out;
        if (!stub_->Login(&ctx, in, &out).ok()) return false;
        token_ = out.session();
        // The session's beats, as a station sends them, until the end.
        beats_ = std::thread([this] {
            auto ctx = context(3600);
            {
                std::lock_guard lock(beatMutex_);
                if (stopping_) return;
                beatContext_ = ctx.get();
            }
            auto stream = stub_->Attach(ctx.get());
            zvremote::Beat beat;
            for (;;) {
                beat.set_sequence(beat.sequence() + 1);
                if (!stream->Write(beat)) break;
                std::unique_lock lock(beatMutex_);
                if (beatStop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) break;
            }
            stream->WritesDone();
            stream->Finish();
            std::lock_guard lock(beatMutex_);
            beatContext_ = nullptr;
        });
        return true;
    }
    ~RawStation()
    {
        {
            std::lock_guard lock(beatMutex_);
            stopping_ = true;
            if (beatContext_) beatContext_->TryCancel();
        }
        beatStop_.notify_all();
        if (beats_.joinable()) beats_.join();
    }

    // A call's context in the session, with a deadline.
    std::unique_ptr<grpc::ClientContext> context(int seconds = 20) const
    {
        auto ctx = std::make_unique<grpc::ClientContext>();
        if (!token_.empty()) ctx->AddMetadata("zv-session", token_);
        ctx->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(seconds));
        return ctx;
    }
    zvremote::Tables::Stub& stub() { return *stub_; }

    // `bytes` sent as the request of `method` ("/zvremote.Tables/Run"); the
    // call's status.
    grpc::Status sendBytes(const std::string& method, const std::string& bytes, int seconds = 20)
    {
        auto ctx = context(seconds);
        grpc::Slice slice(bytes);
        grpc::ByteBuffer request(&slice, 1), reply;
        grpc::CompletionQueue queue;
        auto call = generic_->PrepareUnaryCall(ctx.get(), method, request, &queue);
        call->StartCall();
        grpc::Status status;
        call->Finish(&reply, &status, reinterpret_cast<void*>(1));
        void* tag = nullptr;
        bool ok = false;
        queue.Next(&tag, &ok);
        queue.Shutdown();
        while (queue.Next(&tag, &ok)) {
        }
        return status;
    }

private:
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<zvremote::Tables::Stub> stub_;
    std::unique_ptr<grpc::GenericStub> generic_;
    std::string token_;
    std::thread beats_;
    std::mutex beatMutex_;
    std::condition_variable beatStop_;
    grpc::ClientContext* beatContext_ = nullptr;
    bool stopping_ = false;
};

} // namespace zv::test
