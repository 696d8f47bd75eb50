#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"

#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A path travels as raw bytes in a poke of this item; the answer to the last poke is
// then asked for with a request of the other, so the sender learns what became of it.
constexpr char kPathItem[] = "path";
constexpr char kResultItem[] = "result";
// Adding an image reads its header on the receiver's GUI thread, which may be busy for
// a moment (decoding the first image); a receiver that answers nothing within this time
// is taken as gone.
constexpr long kReplyTimeoutSeconds = 10;

using SharedReceiver = std::shared_ptr<InstanceChannel::Receiver>;

class ServerConnection : public wxConnection {
public:
    explicit ServerConnection(SharedReceiver receiver) : receiver_(std::move(receiver)) {}

    bool OnPoke(const wxString&, const wxString& item, const void* data, size_t size, wxIPCFormat) override {
        ForwardReply reply;
        reply.kind = ForwardReply::Failed;
        reply.code = 1;
        const char* bytes = static_cast<const char*>(data);
        // Only absolute paths of sane length, without NUL bytes, reach the image list.
        if (item == kPathItem && bytes && size > 1 && size <= kMaxForwardedPathBytes && bytes[0] == '/' &&
            std::memchr(bytes, '\0', size) == nullptr) {
            if (*receiver_)
                reply = (*receiver_)(std::string(bytes, size));
            else
                reply.kind = ForwardReply::Refused;  // the channel is closing
        }
        last_ = EncodeReply(reply);
        return true;
    }

    const void* OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat) override {
        if (item != kResultItem) return nullptr;
        answer_ = last_;
        *size = answer_.size();
        return answer_.data();
    }

private:
    SharedReceiver receiver_;
    std::string last_ = EncodeReply(ForwardReply{});
    std::string answer_;
};

class ClientConnection : public wxConnection {
public:
    void SetReplyTimeout(long seconds) {
        if (m_sock) m_sock->SetTimeout(seconds);
    }
    // The connection is owned by Forward, not deleted by the toolkit.
    bool OnDisconnect() override { return true; }
};

class Client : public wxClient {
public:
    wxConnectionBase* OnMakeConnection() override { return new ClientConnection; }
};

}  // namespace

class InstanceChannel::Server : public wxServer {
public:
    explicit Server(Receiver receiver) : receiver_(std::make_shared<Receiver>(std::move(receiver))) {}
    ~Server() override { *receiver_ = nullptr; }  // connections still open refuse from now on

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
        if (topic != kInstanceTopic) return nullptr;
        return new ServerConnection(receiver_);
    }

private:
    SharedReceiver receiver_;
};

std::string EncodeReply(const ForwardReply& r) {
    switch (r.kind) {
    case ForwardReply::Added: return "added";
    case ForwardReply::Listed: return "listed";
    case ForwardReply::Failed: return "failed " + std::to_string(r.code);
    case ForwardReply::Refused: return "refused";
    case ForwardReply::Lost: break;
    }
    return "lost";
}

ForwardReply DecodeReply(const std::string& text) {
    ForwardReply r;
    if (text == "added") {
        r.kind = ForwardReply::Added;
    } else if (text == "listed") {
        r.kind = ForwardReply::Listed;
    } else if (text == "refused") {
        r.kind = ForwardReply::Refused;
    } else if (text.rfind("failed ", 0) == 0) {
        r.kind = ForwardReply::Failed;
        r.code = std::atoi(text.c_str() + 7);
        if (r.code < 1 || r.code > 7) r.code = 1;
    }
    return r;
}

std::string InstanceSocketPath(const std::string& runtimeFolder) { return runtimeFolder + "/instance.sock"; }

std::unique_ptr<InstanceChannel> InstanceChannel::Open(const std::string& name, const std::string& runtimeFolder,
                                                       std::string* message) {
    if (!EnsurePrivateFolder(runtimeFolder, message)) return nullptr;
    std::unique_ptr<InstanceChannel> ch(new InstanceChannel);
    ch->socketPath_ = InstanceSocketPath(runtimeFolder);
    if (ch->socketPath_.size() > kMaxSocketPathBytes) {
        if (message) *message = "the runtime folder's path is too long for a socket: " + runtimeFolder;
        return nullptr;
    }
    ch->checker_ = std::make_unique<wxSingleInstanceChecker>();
    if (!ch->checker_->Create(wxString::FromUTF8(name), wxString::FromUTF8(runtimeFolder))) {
        if (message) *message = "cannot take the instance lock in " + runtimeFolder;
        return nullptr;
    }
    ch->first_ = !ch->checker_->IsAnotherRunning();
    return ch;
}

InstanceChannel::~InstanceChannel() {
    server_.reset();  // removes the socket file while the lock is still held
    checker_.reset();
}

bool InstanceChannel::Serve(Receiver receiver, std::string* message) {
    if (!first_) return false;
    auto server = std::make_unique<Server>(std::move(receiver));
    // A socket left by a killed first instance is replaced: only the lock holder gets here.
    if (!server->Create(wxString::FromUTF8(socketPath_))) {
        if (message) *message = "cannot serve " + socketPath_;
        return false;
    }
    server_ = std::move(server);
    return true;
}

std::vector<ForwardReply> InstanceChannel::Forward(const std::vector<std::string>& paths) {
    std::vector<ForwardReply> replies(paths.size());
    wxLogNull quiet;  // a refused connect is expected while the first instance starts
    Client client;
    std::unique_ptr<ClientConnection> conn;
    for (int attempt = 0; attempt < kConnectAttempts && !conn; ++attempt) {
        if (attempt > 0) wxMilliSleep(kConnectPauseMs);
        conn.reset(static_cast<ClientConnection*>(
            client.MakeConnection("localhost", wxString::FromUTF8(socketPath_), kInstanceTopic)));
    }
    if (!conn) return replies;
    conn->SetReplyTimeout(kReplyTimeoutSeconds);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string absolute = AbsolutePath(paths[i]);
        if (absolute.size() > kMaxForwardedPathBytes) {
            replies[i] = {ForwardReply::Failed, 1};
            continue;
        }
        if (!conn->Poke(kPathItem, absolute.data(), absolute.size(), wxIPC_PRIVATE)) break;
        size_t size = 0;
        const void* data = conn->Request(kResultItem, &size, wxIPC_PRIVATE);
        if (!data) break;  // the receiver went away or did not answer in time
        replies[i] = DecodeReply(std::string(static_cast<const char*>(data), size));
    }
    return replies;
}

}  // namespace platform
