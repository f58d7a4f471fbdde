// What a modem and a paging terminal may send: the input is cut into pieces, each received by
// a page call in whatever state it has reached, with the call's timers firing in between. The
// call must end within its bounded number of steps and close its line.
#include "notify/pagerlink.h"
#include "notify/pagersession.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

class CNullLink : public CPagerLink {
public:
    bool Open(const QString&, int, int&, QString&) override { return open = true; }
    void Close() override { open = false; }
    void Write(const QByteArray&) override {}
    void StartTimer(int) override { timer = true; }
    void StopTimer() override { timer = false; }
    bool open = false;
    bool timer = false;
};

class CPages : public CPagerSessionClient {
public:
    void OnStatus(int, const QString&) override {}
    std::optional<CPageMessage> NextMessage() override {
        if (left == 0)
            return std::nullopt;
        --left;
        return CPageMessage{QStringLiteral("1234567"), QStringLiteral("a page")};
    }
    void OnCallEnded() override { ++ended; }
    int left = 3;
    int ended = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNullLink link;
    CPages pages;
    CPagerSession session(link, pages);
    CPagerCallSetup setup;
    setup.device = QStringLiteral("/dev/null");
    setup.modemInit = QStringLiteral("ATZ~");
    session.Start(setup);
    // Each piece: a length byte, then that many bytes received; a timer fires after it.
    size_t at = 0;
    while (at < size && session.IsRunning()) {
        const size_t length = data[at++] % 64;
        const size_t take = std::min(length, size - at);
        if (take == 0 && length % 7 == 3)
            session.Abort();
        session.Receive(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(take)));
        at += take;
        if (link.timer && session.IsRunning()) {
            link.timer = false;
            session.Timeout();
        }
    }
    // Without further answers every state times out: the call ends in a bounded number of steps.
    for (int step = 0; step < 1000 && session.IsRunning(); ++step) {
        if (!link.timer)
            std::abort(); // a running call always waits on its timer
        link.timer = false;
        session.Timeout();
    }
    if (session.IsRunning() || link.open || pages.ended != 1)
        std::abort();
    return 0;
}
