/*
 * Registers two embedded byte ranges as resources of type EXEFILE, named HEAD1 and HEAD2. Each
 * length is its end symbol minus its begin symbol.
 */
#include "resources/CarriedStub.h"

#include "platform/Platform.h"

extern "C" const unsigned char ff_stub_begin[];
extern "C" const unsigned char ff_stub_end[];
extern "C" const unsigned char ff_stub2_begin[];
extern "C" const unsigned char ff_stub2_end[];

namespace ff {
void registerCarriedStub()
{
    platform::registerResource(QStringLiteral("EXEFILE"), QStringLiteral("HEAD1"), ff_stub_begin,
                               ff_stub_end - ff_stub_begin);
    platform::registerResource(QStringLiteral("EXEFILE"), QStringLiteral("HEAD2"), ff_stub2_begin,
                               ff_stub2_end - ff_stub2_begin);
}
} // namespace ff
