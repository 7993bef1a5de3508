// A playlist server's answer as the renderer reads it: the first input byte
// sets how many bytes each read hands over (1 to 256), the rest is what the
// server sent, after which the connection closes. Whatever it sent, the
// answer holds no more than the caps allow, and only a whole answer counts.
#include "UlvoFuzzSupport.h"
#include "UlvoGstHttpResponse.h"

namespace {

// Small, so that the fuzzer reaches the body cap.
constexpr qint64 MaximumBody = 4096;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int step = int(data[0]) + 1;
    const QByteArray sent = UlvoFuzzSupport::bytes(data + 1, size - 1);
    UlvoGstHttpResponse response(MaximumBody);
    for (int at = 0; at < sent.size() && response.state() == UlvoGstHttpResponse::Incomplete;
         at += step) {
        response.feed(sent.mid(at, step));
    }
    response.finish();
    if (response.body().size() > MaximumBody)
        UlvoFuzzSupport::fail("a body over the cap");
    const bool complete = response.state() == UlvoGstHttpResponse::Complete;
    if (complete == response.problemText().isEmpty())
        return 0;
    UlvoFuzzSupport::fail("an answer neither whole nor failed with a reason",
                          response.problemText());
}
