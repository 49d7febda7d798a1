#pragma once
// A print service on this machine's loopback that does not serve: one that refuses every connection, or
// one that takes connections and never answers. Named to the print library of the calling thread for its
// lifetime; the default service is named again at its end.

#include <QString>

#include <atomic>

namespace tarv::test {

class FakePrintService {
public:
    enum class Kind { Refusing, Silent };

    explicit FakePrintService(Kind kind);
    ~FakePrintService();
    FakePrintService(const FakePrintService &) = delete;
    FakePrintService &operator=(const FakePrintService &) = delete;

    // "127.0.0.1:port"; empty when no socket could be had.
    QString Address() const { return address_; }

    // Stops serving, from any thread: the connections it took and never answered are reset, and new
    // ones are refused.
    void Stop();

private:
    std::atomic<int> socket_ = -1;
    QString address_;
};

} // namespace tarv::test
