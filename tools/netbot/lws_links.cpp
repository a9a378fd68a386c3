// The bot's connections on the game's own WebSocket client.
#include "client/ws_client.h"
#include "links.h"

namespace {

// Forwards calls to one WsConnection and hands its two callbacks on to whatever handlers the
// link's user has set.
class LwsLink : public BotLink {
 public:
  explicit LwsLink(WsConnection* conn) : conn_(conn) {
    // Looks the handler up at each message, since main sets onMessage only after Connect has
    // returned the link; with none set the message is dropped.
    conn_->onMessage = [this](const uint8_t* data, size_t size) {
      if (onMessage) onMessage(data, size);
    };
    conn_->onWrite = [this](const uint8_t* data, size_t size) {
      if (onWrite) onWrite(data, size);
    };
  }
  void Send(std::vector<uint8_t> message) override { conn_->Send(std::move(message)); }
  void Close() override { conn_->Close(); }
  bool Open() const override { return conn_->Open(); }
  bool Closed() const override { return conn_->Closed(); }
  int64_t WireSent() const override { return conn_->WireSent(); }
  int64_t WireReceived() const override { return conn_->WireReceived(); }

 private:
  WsConnection* conn_;
};

class LwsLinks : public BotLinks {
 public:
  bool Ready() const override { return context_.Ready(); }
  BotLink* Connect(const std::string& url, std::string& error) override {
    WsConnection* conn = context_.Connect(url, error);
    if (!conn) return nullptr;
    // Held by pointer so that growing the vector moves no link: the callbacks captured its address
    // and the caller keeps it too.
    links_.push_back(std::make_unique<LwsLink>(conn));
    return links_.back().get();
  }
  void RunUntil(int64_t deadlineUs, int64_t slackUs) override { context_.RunUntil(deadlineUs, slackUs); }
  void ServeReady() override { context_.ServeReady(); }

 private:
  WsClientContext context_{true};
  // Only grows: a reconnect adds a link and the closed one stays, so earlier pointers hold.
  // Destroyed before context_, being declared after it.
  std::vector<std::unique_ptr<LwsLink>> links_;
};

}  // namespace

std::unique_ptr<BotLinks> MakeLwsLinks() { return std::make_unique<LwsLinks>(); }
