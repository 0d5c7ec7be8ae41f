#include "editing/ports/OpenDocParams.h"

#include <atomic>

namespace {

class NoOpenDocument final : public IOpenDocParams
{
public:
    TParamStore* GetOpenDocParamStore() override { return nullptr; }
};

NoOpenDocument gNoOpenDocument;
std::atomic<IOpenDocParams*> gInstalled{nullptr};

} // namespace

IOpenDocParams& OpenDocParams()
{
    IOpenDocParams* installed = gInstalled.load();
    return installed ? *installed : gNoOpenDocument;
}

IOpenDocParams* SetOpenDocParams(IOpenDocParams* params)
{
    return gInstalled.exchange(params);
}

TParamStore* GetOpenDocParamStore()
{
    return OpenDocParams().GetOpenDocParamStore();
}
